// The private browser's suite members against a fake bridge: only this Mac's "webkit" records,
// the device id they are matched by, the bodies of every change, and the policy edits made on
// the policy as just read.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { PrivateBrowserSuiteMembers } from "../../../ui/src/contracts/suite/private-browser";
import { argsOf, loadAdapter, sentPolicy } from "./support/adapters";
import type { FakeBridge } from "./support/page";

const mainKey = "warderlyn.desktop.deviceId";
const mirrorKey = "warderlyn.desktop.privateBrowser.deviceId";
const deviceId = "desktop-webkit-1111-this-mac";
const other = "desktop-webkit-2222-other";

const policyReply = () => ({
  version: 7,
  updated_at: "2026-03-01T10:00:00Z",
  policy: {
    enabled: true,
    mode: "hardened",
    session: { private_mode_required: true, clear_data_on_exit: false, idle_timeout_minutes: 30 },
    privacy: { tracker_blocking: "strict" },
    retention: { days: 30 },
  },
});

const own = (extra: Record<string, unknown>) => ({ device_id: deviceId, browser_family: "webkit", ...extra });

function replies(): Record<string, unknown> {
  return {
    agent_secure_browser_control_plane: { defaults: { mode: "balanced" }, supported_browser_families: ["webkit"] },
    agent_secure_browser_policy: policyReply(),
    agent_secure_browser_installations: {
      installations: [
        own({ status: "ready" }),
        { device_id: other, browser_family: "webkit", status: "ready" },
        { device_id: deviceId, browser_family: "chromium", status: "ready" },
        "junk",
      ],
    },
    agent_secure_browser_sessions: {
      sessions: [own({ id: "s-1", status: "active" }), { device_id: other, browser_family: "webkit", id: "s-2" }],
    },
    agent_secure_browser_events: { events: [own({ domain: "a.example" }), { device_id: deviceId, domain: "b" }] },
    agent_secure_browser_policy_update: {},
    agent_secure_browser_installation_register: {},
    agent_secure_browser_session_start: {},
    agent_secure_browser_session_end: {},
  };
}

const reads = [
  "agent_secure_browser_control_plane",
  "agent_secure_browser_policy",
  "agent_secure_browser_installations",
  "agent_secure_browser_sessions",
  "agent_secure_browser_events",
];

let api: PrivateBrowserSuiteMembers;
let bridge: FakeBridge;

async function load(stored: Record<string, string> = { [mainKey]: deviceId }) {
  ({ api, bridge } = await loadAdapter(async () => {
    for (const [key, value] of Object.entries(stored)) window.localStorage.setItem(key, value);
    await import("../../../ui/src/adapters/private-browser");
  }, replies()));
}

beforeEach(() => load());
afterEach(() => vi.restoreAllMocks());

describe("private browser load", () => {
  test("keeps the records of this device and family only; the control plane and policy whole", async () => {
    const state = await api.loadPrivateBrowserState();
    expect(state).toEqual({
      deviceId,
      browserFamily: "webkit",
      controlPlane: { defaults: { mode: "balanced" }, supported_browser_families: ["webkit"] },
      policy: policyReply(),
      installations: [own({ status: "ready" })],
      sessions: [own({ id: "s-1", status: "active" })],
      events: [own({ domain: "a.example" })],
    });
    expect(bridge.names()).toEqual(reads);
  });

  test("replies without their lists give empty lists and nulls; any failing read fails the load", async () => {
    Object.assign(bridge.replies, {
      agent_secure_browser_control_plane: null,
      agent_secure_browser_policy: "none",
      agent_secure_browser_installations: { installations: { device_id: deviceId } },
      agent_secure_browser_sessions: {},
      agent_secure_browser_events: [own({})],
    });
    expect(await api.loadPrivateBrowserState()).toMatchObject({
      controlPlane: null,
      policy: null,
      installations: [],
      sessions: [],
      events: [],
    });
    bridge.replies.agent_secure_browser_events = new Error("local-agent unavailable");
    await expect(api.loadPrivateBrowserState()).rejects.toBe("local-agent unavailable");
  });
});

describe("device id", () => {
  test("the desktop id is mirrored under the private browser's key, and an id found only there is adopted", async () => {
    await api.loadPrivateBrowserState();
    expect(window.localStorage.getItem(mirrorKey)).toBe(deviceId);

    await load({ [mirrorKey]: deviceId });
    expect((await api.loadPrivateBrowserState()).installations).toHaveLength(1);
    expect([window.localStorage.getItem(mainKey), window.localStorage.getItem(mirrorKey)]).toEqual([
      deviceId,
      deviceId,
    ]);

    await load({});
    const fresh = (await api.loadPrivateBrowserState()).deviceId;
    expect(fresh).toMatch(/^desktop-webkit-[0-9a-f-]{36}$/);
    expect([window.localStorage.getItem(mainKey), window.localStorage.getItem(mirrorKey)]).toEqual([fresh, fresh]);
  });

  test("when the mirror cannot be written every load has a new unstored id, so nothing stored matches", async () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string) {
      if (key === mirrorKey) throw new Error("quota");
    });
    const first = await api.loadPrivateBrowserState();
    const second = await api.loadPrivateBrowserState();
    expect(first.deviceId).toMatch(/^desktop-webkit-/);
    expect([first.deviceId, second.deviceId]).not.toContain(deviceId);
    expect(first.deviceId).not.toBe(second.deviceId);
    expect([first.installations, first.sessions, first.events]).toEqual([[], [], []]);
  });
});

describe("private browser requests", () => {
  test("register, start and end send this device's bodies, each followed by a load", async () => {
    const { frameState, routeState } = await import("../../../ui/src/frame/state");
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    frameState.currentAppVersion = "2.4.1";
    desktopPreferences.email = "jo@example.com";
    const region = routeState.selectedRegion.name;
    const metadata = (action: string) => ({
      surface: "desktop_suite",
      app_variant: "desktop",
      region,
      account_email: "jo@example.com",
      action,
    });
    await api.preparePrivateBrowser();
    await api.startPrivateBrowserSession();
    await api.endPrivateBrowserSession(" s 1/x ");
    expect(bridge.names()).toEqual([
      "agent_secure_browser_installation_register",
      ...reads,
      "agent_secure_browser_session_start",
      ...reads,
      "agent_secure_browser_session_end",
      ...reads,
    ]);
    const [register] = argsOf(bridge, "agent_secure_browser_installation_register");
    expect(Object.entries(register!.request as object)).toEqual([
      ["device_id", deviceId],
      ["platform", "desktop"],
      ["browser_family", "webkit"],
      ["status", "ready"],
      ["app_version", "2.4.1"],
      ["metadata", metadata("prepare")],
    ]);
    expect(argsOf(bridge, "agent_secure_browser_session_start")).toEqual([
      {
        request: {
          device_id: deviceId,
          platform: "desktop",
          browser_family: "webkit",
          metadata: metadata("start_session"),
        },
      },
    ]);
    // The id goes to the native command as given; that command encodes it as one path segment.
    expect(argsOf(bridge, "agent_secure_browser_session_end")).toEqual([
      { sessionId: " s 1/x ", request: { status: "ended", metadata: metadata("end_session") } },
    ]);
  });

  test("a failed change rejects with its error and loads nothing", async () => {
    bridge.replies.agent_secure_browser_session_start = new Error("session_active: already (requestId req-4)");
    await expect(api.startPrivateBrowserSession()).rejects.toBe("session_active: already (requestId req-4)");
    expect(bridge.names()).toEqual(["agent_secure_browser_session_start"]);
  });
});

describe("private browser policy changes", () => {
  const { policy } = policyReply();

  test.each([
    [
      "enable false",
      (members: PrivateBrowserSuiteMembers) => members.setPrivateBrowserEnabled(false),
      { ...policy, enabled: false },
    ],
    [
      "private mode",
      (members: PrivateBrowserSuiteMembers) => members.togglePrivateBrowserPrivateMode(),
      { ...policy, session: { ...policy.session, private_mode_required: false } },
    ],
    [
      "clear on exit",
      (members: PrivateBrowserSuiteMembers) => members.togglePrivateBrowserClearOnExit(),
      { ...policy, session: { ...policy.session, clear_data_on_exit: true } },
    ],
    [
      "mode",
      (members: PrivateBrowserSuiteMembers) => members.cyclePrivateBrowserMode(),
      { ...policy, mode: "lockdown" },
    ],
  ])("%s: the policy as read goes back with one change against its version, then a load", async (_, change, sent) => {
    await change(api);
    expect(sentPolicy(bridge, "agent_secure_browser_policy_update", 7)).toEqual(sent);
    expect(bridge.names()).toEqual(["agent_secure_browser_policy", "agent_secure_browser_policy_update", ...reads]);
  });

  test.each([
    ["balanced", "hardened"],
    ["hardened", "lockdown"],
    ["lockdown", "balanced"],
    ["LOCKDOWN", "balanced"],
    [undefined, "balanced"],
  ])("the mode after %s is %s", async (mode, next) => {
    bridge.replies.agent_secure_browser_policy = { version: 3, policy: { mode } };
    await api.cyclePrivateBrowserMode();
    expect(sentPolicy(bridge, "agent_secure_browser_policy_update", 3).mode).toBe(next);
  });

  test("a policy without a session record gets one with the flag turned on", async () => {
    bridge.replies.agent_secure_browser_policy = { version: 3, policy: { enabled: true } };
    await api.togglePrivateBrowserClearOnExit();
    expect(sentPolicy(bridge, "agent_secure_browser_policy_update", 3)).toEqual({
      enabled: true,
      session: { clear_data_on_exit: true },
    });
  });

  test("when the policy read fails, or has no version, nothing is sent", async () => {
    bridge.replies.agent_secure_browser_policy = new Error("local-agent unavailable");
    await expect(api.setPrivateBrowserEnabled(true)).rejects.toBe("local-agent unavailable");
    bridge.replies.agent_secure_browser_policy = { policy: { enabled: false } };
    await expect(api.setPrivateBrowserEnabled(true)).rejects.toThrow("The policy has no version.");
    expect(argsOf(bridge, "agent_secure_browser_policy_update")).toEqual([]);
  });
});
