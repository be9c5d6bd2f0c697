import { beforeEach, describe, expect, test } from "vitest";
import * as health from "../../../ui/src/frame/health-text";
import { freshModules, installBridge, mountSkeleton, settle } from "./support/page";

const $ = (id: string) => document.getElementById(id)!;

async function load(replies: Record<string, unknown>) {
  const bridge = installBridge({ set_tray_tooltip: null, ...replies });
  const hooks = await import("../../../ui/src/frame/hooks");
  const calls: string[] = [];
  hooks.provide({
    renderOpsDeck: () => calls.push("renderOpsDeck"),
    emitHealthPing: (source) => calls.push(`ping ${source}`),
  });
  const refreshes = await import("../../../ui/src/frame/refreshes");
  const { frameState } = await import("../../../ui/src/frame/state");
  return { bridge, calls, refreshes, frameState };
}

beforeEach(() => {
  freshModules();
  mountSkeleton();
});

describe("configuration", () => {
  test.each([
    [
      "the answer",
      { agent_url: "http://127.0.0.1:7001", gateway_url: "https://gw.test", app_version: "3.1.0" },
      ["http://127.0.0.1:7001", "https://gw.test", "3.1.0"],
    ],
    [
      "the fallbacks when get_config fails",
      new Error("config unavailable"),
      ["http://127.0.0.1:4004", "http://127.0.0.1:4000", "0.1.0"],
    ],
  ])("shows %s and pushes the tooltip", async (_, reply, [agent, gateway, version]) => {
    const { refreshes, frameState, bridge } = await load({ get_config: reply });
    await refreshes.loadAppConfig();
    expect([$("agent-endpoint").textContent, $("gateway-endpoint").textContent]).toEqual([agent, gateway]);
    expect([frameState.currentAppVersion, frameState.agentBaseUrl]).toEqual([version, agent]);
    await settle();
    expect(bridge.calls.map((call) => call.cmd)).toEqual(["get_config", "set_tray_tooltip"]);
  });
});

describe("gateway health", () => {
  test.each([
    [
      "healthy",
      { online: true, detail: "ok", status_code: 200, latency_ms: 24 },
      ["Healthy", "ok • 24ms", "healthy", "Gateway: Healthy • ok • 24ms"],
    ],
    [
      "degraded detail",
      { online: true, detail: "Partial outage", status_code: 200, latency_ms: null },
      ["Needs attention", "Partial outage", "warning", "Gateway: Needs attention • Partial outage"],
    ],
    [
      "offline",
      { online: false, detail: "down", latency_ms: 5 },
      ["Offline", "down • 5ms", "offline", "Gateway: Offline • down • 5ms"],
    ],
    [
      "a failed request",
      new Error("gateway request failed"),
      ["Unavailable", "Gateway status unavailable", "neutral", "Gateway: Unavailable"],
    ],
  ])("%s", async (_, reply, [text, title, tone, trayLine]) => {
    const { refreshes, frameState, calls, bridge } = await load({ gateway_health: reply });
    await refreshes.refreshGatewayHealth();
    expect([$("gateway-status").textContent, $("gateway-status").title]).toEqual([text, title]);
    expect($("gateway-status").parentElement!.dataset.state).toBe(tone);
    expect(frameState.trayGatewayLine).toBe(trayLine);
    expect(frameState.gatewayHealthSnapshot).toEqual(reply instanceof Error ? null : reply);
    expect(calls).toEqual(["renderOpsDeck", "ping desktop.gateway_health"]);
    await settle();
    const tooltip = bridge.calls.find((call) => call.cmd === "set_tray_tooltip")!.args!.tooltip as string;
    expect(tooltip.split("\n")[5]).toBe(trayLine);
  });
});

describe("platform status", () => {
  const services = [
    { service: "rampart-api", state: "online", detail: "fine", latency_ms: 28, url: "http://x/health" },
    { service: "identity-sync", state: "offline", detail: "", latency_ms: null, url: null },
  ];

  test("a reply fills the summary and one item per service", async () => {
    const reply = { status: "degraded", summary: { total: 2, online: 1, offline: 1 }, services };
    const { refreshes, calls } = await load({ platform_status: reply });
    await refreshes.refreshPlatformStatus();
    expect([$("platform-status-summary").textContent, $("platform-status-summary").title]).toEqual([
      "Needs attention",
      "1/2 services online • degraded",
    ]);
    expect($("platform-status-summary").parentElement!.dataset.state).toBe("warning");
    const items = [...$("platform-services").children] as HTMLElement[];
    expect(items.map((item) => [item.className, item.textContent, item.title])).toEqual([
      ["online", "Rampart Api: Ready • 28ms", "fine • http://x/health"],
      ["offline", "Identity Sync: Unavailable", ""],
    ]);
    expect(calls).toEqual(["renderOpsDeck", "ping desktop.platform_status"]);
  });

  test("a failure leaves one offline item and no snapshot", async () => {
    const { refreshes, frameState } = await load({ platform_status: new Error("no route") });
    frameState.platformStatusSnapshot = { status: "ok" };
    await refreshes.refreshPlatformStatus();
    expect(frameState.platformStatusSnapshot).toBeNull();
    expect([$("platform-status-summary").textContent, $("platform-status-summary").title]).toEqual([
      "Unavailable",
      "Platform snapshot unavailable",
    ]);
    expect($("platform-status-summary").parentElement!.dataset.state).toBe("neutral");
    expect($("platform-services").innerHTML).toBe('<li class="offline">Platform snapshot unavailable</li>');
  });

  test.each([
    [null, ["Unavailable", "neutral", "Platform snapshot unavailable"]],
    [
      { status: "ok", summary: { total: 3, online: 3, offline: 0 } },
      ["Healthy", "healthy", "3/3 services online • ok"],
    ],
    [
      { status: "ok", summary: { total: 3, online: 0, offline: 3 } },
      ["Offline", "offline", "0/3 services online • ok"],
    ],
    [
      { status: "ok", summary: { total: 3, online: 2, offline: 1 } },
      ["Needs attention", "warning", "2/3 services online • ok"],
    ],
  ])("platform labels of %j", (reply, expected) => {
    expect([
      health.platformHealthLabel(reply),
      health.platformHealthTone(reply),
      health.platformHealthDetail(reply),
    ]).toEqual(expected);
  });

  test.each([
    [" OK ", "ok"],
    ["Degraded", "degraded"],
    ["partial", "unknown"],
    [undefined, "unknown"],
  ])("platform state of %j is %j", async (status, expected) => {
    const { platformStatusState, frameState } = await import("../../../ui/src/frame/state");
    frameState.platformStatusSnapshot = status === undefined ? null : { status };
    expect(platformStatusState()).toBe(expected);
  });
});

describe("start at login", () => {
  test.each([
    ["enabled", { autostart_status: true }, true],
    ["disabled", { autostart_status: false }, false],
    ["a failure unchecks", { autostart_status: new Error("no agent") }, false],
  ])("status %s", async (_, replies, checked) => {
    const { refreshes } = await load(replies);
    ($("autostart") as HTMLInputElement).checked = !checked;
    await refreshes.refreshAutostartStatus();
    expect(($("autostart") as HTMLInputElement).checked).toBe(checked);
  });

  test("a change sends the box's state and shows what the system reports; a refusal unchecks it", async () => {
    const { refreshes, bridge } = await load({ set_autostart: false });
    const box = $("autostart") as HTMLInputElement;
    box.checked = true;
    await refreshes.applyAutostartSetting();
    expect(bridge.calls.at(-1)).toEqual({ cmd: "set_autostart", args: { enabled: true } });
    expect(box.checked).toBe(false);
    expect($("notice").hidden).toBe(true);

    installBridge({ set_autostart: new Error("launch agent not writable") });
    box.checked = true;
    await refreshes.applyAutostartSetting();
    expect(box.checked).toBe(false);
    expect([$("notice").textContent, $("notice").dataset.tone]).toEqual([
      "Autostart update failed. Check OS permissions.",
      "error",
    ]);
  });
});
