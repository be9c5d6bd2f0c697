import { beforeEach, describe, expect, test, vi } from "vitest";
import { fixtureCommands } from "../../../ui/src/frame/fixtures";
import { freshModules, installBridge } from "./support/page";

const client = () => import("../../../ui/src/frame/command-client");

beforeEach(() => freshModules());

describe("outside the application window", () => {
  test("29 commands have a sample reply; every other command is refused by name", async () => {
    const { invokeCommand } = await client();
    expect(fixtureCommands).toHaveLength(29);
    await expect(invokeCommand("agent_firewall_summary")).rejects.toThrow(
      'Command "agent_firewall_summary" is unavailable in browser mode.',
    );
    await expect(invokeCommand("toString")).rejects.toThrow('Command "toString" is unavailable in browser mode.');
  });

  test.each([
    ["autostart_status", {}, false],
    ["set_tray_tooltip", { tooltip: "x" }, null],
    ["set_autostart", { enabled: true }, true],
    ["set_autostart", { enabled: false }, false],
    ["set_autostart", {}, false],
    ["agent_emit_settings_events", { request: { events: [{}, {}, {}] } }, { ok: true, accepted: 3 }],
    ["agent_emit_settings_events", { request: { events: "three" } }, { ok: true, accepted: 0 }],
    ["agent_emit_settings_events", {}, { ok: true, accepted: 0 }],
  ])("%s with %j answers %j", async (name, args, expected) => {
    const { invokeCommand } = await client();
    await expect(invokeCommand(name, args)).resolves.toEqual(expected);
  });

  test.each([
    [0, 1],
    [-2, 1],
    [3.7, 3],
    ["4", 1],
    [undefined, 1],
  ])("agent_complete_onboarding with version %j answers onboarding_version %j", async (version, expected) => {
    const { invokeCommand } = await client();
    const reply = await invokeCommand<Record<string, any>>("agent_complete_onboarding", {
      request: { version, expertise_level: "expert", profile: { role_title: "Lead" } },
    });
    expect(reply.onboarding_version).toBe(expected);
    expect(reply.onboarding.experience).toMatchObject({
      onboarding_version: expected,
      onboarding_completed: true,
      expertise_level: "expert",
    });
    expect(reply.onboarding.profile).toEqual({ role_title: "Lead" });
    expect(reply.onboarding.completed_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  test("profile, expertise and onboarding replies fill in what the request leaves out", async () => {
    const { invokeCommand } = await client();
    const applied = await invokeCommand<Record<string, any>>("agent_apply_profile");
    expect(applied).toMatchObject({
      profile_id: "family-desktop-balanced",
      profile_name: "Balanced Household",
      version: 1,
    });
    expect(applied.expertise.expertise_level).toBe("guided");
    const hardened = await invokeCommand<Record<string, any>>("agent_apply_profile", {
      request: { profile_id: "traveler-hardened", expertise_level: "expert" },
    });
    expect([hardened.profile_name, hardened.expertise.expertise_level]).toEqual(["Traveler Hardened", "expert"]);

    const level = await invokeCommand<Record<string, any>>("agent_set_expertise", { request: { level: "wizard" } });
    expect([level.expertise_level, level.onboarding.experience.expertise_level]).toEqual(["guided", "guided"]);
    const beginner = await invokeCommand<Record<string, any>>("agent_set_expertise", {
      request: { level: "beginner" },
    });
    expect([beginner.expertise_level, beginner.onboarding.experience.expertise_level]).toEqual([
      "beginner",
      "beginner",
    ]);

    const draft = await invokeCommand<Record<string, any>>("agent_save_onboarding_profile", {
      request: { current_step: null },
    });
    expect(draft.current_step).toBe("launch");
    expect(draft.profile.role_title).toBe("Security engineer");

    const expertise = await invokeCommand<Record<string, any>>("agent_get_expertise");
    expect(expertise).toMatchObject({ onboarding_completed: false, onboarding_version: 0, expertise_level: "guided" });
    expect(expertise.onboarding.checklist.map((item: { done: boolean }) => item.done)).toEqual([
      true,
      true,
      true,
      false,
      false,
    ]);
  });

  test("support cases and diagnostics runs carry their identifiers", async () => {
    const { invokeCommand } = await client();
    const plain = await invokeCommand<Record<string, any>>("agent_device_diagnostics_support_case_create", {
      runId: 7,
    });
    expect(plain.case).toMatchObject({
      run_id: "sample-run-recent",
      summary: "Browser support case",
      details: ["Support case created from browser audit."],
      page: "diagnostics",
      contact_email: null,
      status: "open",
    });
    expect(plain.case.case_reference).toMatch(new RegExp(`^[A-Z]+-${new Date().getFullYear()}-SAMPLE$`));
    const filled = await invokeCommand<Record<string, any>>("agent_device_diagnostics_support_case_create", {
      runId: "run-9",
      request: { summary: "Slow", details: ["a"], page: "home", contact_email: "me@x.y" },
    });
    expect(filled.case).toMatchObject({
      run_id: "run-9",
      summary: "Slow",
      details: ["a"],
      page: "home",
      contact_email: "me@x.y",
    });
    const runs = await invokeCommand<Record<string, any>>("agent_device_diagnostics_runs");
    expect(runs.runs[0].id).toBe("sample-run-recent");
    const created = await invokeCommand<Record<string, any>>("agent_device_diagnostics_run_create");
    expect(created.run.id).toMatch(/^sample-run-[0-9a-z]+$/);
  });

  test("every reply is a new object", async () => {
    const { invokeCommand } = await client();
    const first = await invokeCommand<Record<string, any>>("agent_status");
    first.connected = true;
    expect((await invokeCommand<Record<string, any>>("agent_status")).connected).toBe(false);
  });

  test("open_external_url opens a text address without referrer and nothing else", async () => {
    const { invokeCommand } = await client();
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    await expect(invokeCommand("open_external_url", { url: "https://warderlyn.com/help" })).resolves.toBeNull();
    await expect(invokeCommand("open_external_url", { url: 42 })).resolves.toBeNull();
    await expect(invokeCommand("open_external_url", { url: "" })).resolves.toBeNull();
    expect(open.mock.calls).toEqual([["https://warderlyn.com/help", "_blank", "noopener,noreferrer"]]);
    open.mockRestore();
  });

  test("native events never arrive: the subscription is a no-op", async () => {
    const { listenNativeEvent } = await client();
    const unlisten = await listenNativeEvent("tray-action", () => {});
    expect(unlisten()).toBeUndefined();
  });
});

describe("inside the application window", () => {
  test("commands go to the bridge with their arguments and settle with its answer", async () => {
    const bridge = installBridge({
      get_config: { agent_url: "a" },
      gateway_health: new Error("gateway request failed"),
    });
    const { invokeCommand } = await client();
    await expect(invokeCommand("get_config")).resolves.toEqual({ agent_url: "a" });
    await expect(invokeCommand("gateway_health", { request: { x: 1 } })).rejects.toBe("gateway request failed");
    // A command that has a fixture still goes to the bridge.
    await expect(invokeCommand("autostart_status")).rejects.toBe("command autostart_status not found");
    expect(bridge.calls).toEqual([
      { cmd: "get_config", args: {} },
      { cmd: "gateway_health", args: { request: { x: 1 } } },
      { cmd: "autostart_status", args: {} },
    ]);
  });

  test("native event handlers get the event with its payload", async () => {
    const bridge = installBridge({});
    const { listenNativeEvent } = await client();
    const seen: unknown[] = [];
    await listenNativeEvent("tray-action", (event) => seen.push(event));
    bridge.listeners["tray-action"]!("connect");
    expect(seen).toEqual([{ event: "tray-action", payload: "connect" }]);
  });
});
