import { beforeEach, describe, expect, test, vi } from "vitest";
import { freshModules, installBridge, mountSkeleton, settle } from "./support/page";

async function setUp({ suite = true, connected = false, routing = false } = {}) {
  const bridge = installBridge({ open_external_url: null, set_tray_tooltip: null });
  const hooks = await import("../../../ui/src/frame/hooks");
  const state = await import("../../../ui/src/frame/state");
  const prefs = await import("../../../ui/src/frame/preferences");
  const tray = await import("../../../ui/src/frame/tray-actions");
  const log: string[] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) => {
      log.push(args.length ? `${name}(${args.map((arg) => JSON.stringify(arg)).join(",")})` : name);
    };
  const settleRoute = (name: string) => async () => {
    log.push(`${name} start`);
    await Promise.resolve();
    log.push(`${name} end`);
  };
  hooks.provide({
    connectRoute: settleRoute("connectRoute"),
    disconnectRoute: settleRoute("disconnectRoute"),
    setActiveTab: record("setActiveTab"),
    renderOpsDeck: record("renderOpsDeck"),
    applyLayoutMode: record("applyLayoutMode"),
    isCompactWidth: () => true,
  });
  if (suite) {
    state.frameState.suiteController = {
      open: record("suite.open"),
      close: record("suite.close"),
      toggle: record("suite.toggle"),
      refresh: record("suite.refresh"),
      runLiveUpdate: async () => record("suite.runLiveUpdate")(),
      runDiagnostics: async () => record("suite.runDiagnostics")(),
      isOpen: () => false,
    };
  }
  state.routeState.agentStatusSnapshot = { connected };
  state.routeState.routingInProgress = routing;
  return { bridge, log, tray, state, prefs, notice: () => document.getElementById("notice")! };
}

beforeEach(() => {
  freshModules();
  mountSkeleton();
});

describe("menu-bar actions", () => {
  test.each([
    ["connect", {}, ["connectRoute start", "connectRoute end"]],
    ["disconnect", {}, ["disconnectRoute start", "disconnectRoute end"]],
    ["pause-route", {}, ["disconnectRoute start", "disconnectRoute end"]],
    [
      "restart-route",
      { connected: true },
      ["disconnectRoute start", "disconnectRoute end", "connectRoute start", "connectRoute end"],
    ],
    ["restart-route", { connected: false }, ["connectRoute start", "connectRoute end"]],
    ["restart-route", { connected: true, routing: true }, []],
    ["unknown-action", {}, []],
    [42, {}, []],
  ])("%j %j", async (payload, given, expected) => {
    const { tray, log } = await setUp(given);
    tray.handleTrayAction(payload);
    await settle();
    expect(log).toEqual(expected);
  });

  test.each([
    [
      "open-dashboard",
      ["suite.close", 'setActiveTab("countries")', "applyLayoutMode(true)"],
      "Dashboard ready.",
      "mesh",
    ],
    [
      "open-account",
      ["suite.close", 'setActiveTab("profiles")', "renderOpsDeck"],
      "Account route profiles opened.",
      "ops",
    ],
  ])("%s switches the right view", async (payload, calls, toast, view) => {
    const { tray, log, notice, prefs, state } = await setUp();
    prefs.desktopPreferences.rightView = view === "mesh" ? "ops" : "mesh";
    prefs.desktopPreferences.mapVisible = false;
    tray.handleTrayAction(payload);
    expect(log).toEqual(calls);
    expect(notice().textContent).toBe(toast);
    expect(prefs.desktopPreferences.rightView).toBe(view);
    expect(document.getElementById("map-stage")!.hidden).toBe(view !== "mesh");
    expect(document.getElementById("ops-stage")!.hidden).toBe(view !== "ops");
    if (payload === "open-dashboard") {
      expect(prefs.desktopPreferences.mapVisible).toBe(true);
      expect(state.frameState.compactMapVisible).toBe(true);
    }
    expect(JSON.parse(window.localStorage.getItem("warderlyn.desktop.preferences.v2")!).rightView).toBe(view);
  });

  test.each([
    ["open-settings", "Settings opened."],
    ["troubleshoot", "Troubleshoot: review gateway, platform status, and last error."],
  ])("%s opens the connection settings", async (payload, toast) => {
    const { tray, log, notice } = await setUp();
    tray.handleTrayAction(payload);
    expect(document.querySelector<HTMLDetailsElement>(".advanced-panel")!.open).toBe(true);
    expect(log).toEqual(["suite.close", 'setActiveTab("countries")']);
    expect(notice().textContent).toBe(toast);
  });

  test("about names the version; docs and updates open their suite pages", async () => {
    const { tray, log, notice, state } = await setUp();
    state.frameState.currentAppVersion = "2.3.4";
    tray.handleTrayAction("about");
    expect(notice().textContent).toBe("Warderlyn Desktop v2.3.4 is active.");
    tray.handleTrayAction("open-docs");
    expect(notice().textContent).toBe("Help Center opened.");
    tray.handleTrayAction("check-updates");
    await settle();
    expect(notice().textContent).toBe("Checking desktop update and protection status...");
    expect(log).toEqual(['suite.open("help-center")', 'suite.open("security-liveupdate")', "suite.runLiveUpdate"]);
  });

  test("without the suite, docs and updates only explain that it is still loading", async () => {
    const { tray, log, notice } = await setUp({ suite: false });
    tray.handleTrayAction("check-updates");
    expect(notice().textContent).toBe("Protection Center is still loading. Try again in a moment.");
    expect(notice().dataset.tone).toBe("error");
    expect(log).toEqual([]);
  });

  test("feedback opens a support mail from the tray, or explains why it could not", async () => {
    const { tray, bridge, notice } = await setUp();
    tray.handleTrayAction("feedback");
    await settle();
    const url = String(bridge.calls.find((call) => call.cmd === "open_external_url")!.args!.url);
    expect(
      url.startsWith("mailto:support@warderlyn.com?subject=Warderlyn%20Desktop%20feedback&body=Source%3A%20tray"),
    ).toBe(true);
    expect(notice().textContent).toBe("Support email opened in your default mail app.");

    installBridge({ open_external_url: new Error("browser launch failed") });
    tray.handleTrayAction("feedback");
    await settle();
    expect([notice().textContent, notice().dataset.tone]).toEqual(["browser launch failed", "error"]);
  });

  test("the subscription listens to tray-action once and dispatches its payload", async () => {
    const { tray, bridge, log } = await setUp();
    const listen = vi.spyOn(window.__WARDERLYN__!, "listen");
    await tray.listenTrayActions();
    expect(listen).toHaveBeenCalledTimes(1);
    bridge.listeners["tray-action"]!("connect");
    await settle();
    expect(log).toEqual(["connectRoute start", "connectRoute end"]);
  });
});
