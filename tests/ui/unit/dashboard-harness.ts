// Fresh dashboard modules over the real page skeleton, with a scripted native bridge.
import { vi } from "vitest";
import { browserFixture } from "../../../ui/src/frame/fixtures";
import { freshModules, installBridge, mountSkeleton, type Reply } from "./support/page";

export const preferencesKey = "warderlyn.desktop.preferences.v2";

export const idleStatus = browserFixture("agent_status") as Record<string, unknown>;

export const connectedStatus = {
  ...idleStatus,
  connected: true,
  node_id: "edge-ap-south-01",
  endpoint: "10.8.5.2:51820",
  last_connected_at: "2026-03-01T10:00:00Z",
};

/** What every dashboard refresh asks besides the command under test. */
export const quietReplies: Record<string, Reply> = {
  agent_status: idleStatus,
  gateway_health: { online: true, detail: "ok", status_code: 200, latency_ms: 5 },
  platform_status: { status: "ok", services: [] },
  set_tray_tooltip: null,
};

export const signedIn = {
  authGatePassed: true,
  authMethod: "credentials",
  email: "jane.doe@example.com",
  shellLayoutVersion: 2,
};

/**
 * Mounts the skeleton, stores `preferences`, loads them and imports every dashboard module;
 * `wire` attaches the controls' listeners as start-up does.
 */
export async function loadDashboard(replies: Record<string, Reply>, { preferences = {}, wire = false } = {}) {
  freshModules();
  mountSkeleton();
  window.localStorage.setItem(preferencesKey, JSON.stringify({ shellLayoutVersion: 2, ...preferences }));
  const bridge = installBridge({ ...quietReplies, ...replies });
  const frameHooks = await import("../../../ui/src/frame/hooks");
  const prefsModule = await import("../../../ui/src/frame/preferences");
  const state = await import("../../../ui/src/frame/state");
  const account = await import("../../../ui/src/dashboard/account");
  const gate = await import("../../../ui/src/dashboard/sign-in-gate");
  const connection = await import("../../../ui/src/dashboard/connection");
  const regions = await import("../../../ui/src/dashboard/region-deck");
  const modes = await import("../../../ui/src/dashboard/route-modes");
  const features = await import("../../../ui/src/dashboard/feature-cards");
  const ledger = await import("../../../ui/src/dashboard/route-ledger");
  const deck = await import("../../../ui/src/dashboard/route-deck-state");
  await import("../../../ui/src/dashboard/route-keys");
  const metrics = await import("../../../ui/src/dashboard/link-metrics");
  const overlay = await import("../../../ui/src/dashboard/overlay");
  const viewport = await import("../../../ui/src/dashboard/map-viewport");
  const cards = await import("../../../ui/src/dashboard/hud-cards");
  const layout = await import("../../../ui/src/dashboard/layout-modes");
  const map = await import("../../../ui/src/dashboard/world-map");
  const stage = await import("../../../ui/src/dashboard/map-stage-state");
  prefsModule.loadPreferences();
  const { findRegion } = await import("../../../ui/src/frame/regions");
  state.routeState.selectedRegion =
    findRegion(prefsModule.desktopPreferences.lastCountry) ?? state.routeState.selectedRegion;
  if (wire) frameHooks.runWirers();
  return {
    bridge,
    hooks: frameHooks,
    prefs: () => prefsModule.desktopPreferences,
    stored: () => JSON.parse(window.localStorage.getItem(preferencesKey) ?? "{}"),
    state,
    account,
    gate,
    connection,
    regions,
    modes,
    features,
    ledger,
    deck,
    metrics,
    overlay,
    viewport,
    cards,
    layout,
    map,
    stage,
  };
}

export const $ = (id: string) => document.getElementById(id)!;
export const text = (id: string) => $(id).textContent;
export const ledgerTitles = () =>
  [...document.querySelectorAll("#ledger-list .ledger-title")].map((node) => node.textContent);

export function press(key: string): KeyboardEvent {
  return new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
}

/** Gives the window (and so the shell) and the map viewport a size (jsdom lays nothing out). */
export function stubSizes(shell: [number, number], viewport: [number, number] = [1000, 600]) {
  vi.stubGlobal("innerWidth", shell[0]);
  vi.stubGlobal("innerHeight", shell[1]);
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const [width, height] = this.id === "map-viewport" ? viewport : [0, 0];
    return { x: 0, y: 0, left: 0, top: 0, width, height, right: width, bottom: height, toJSON: () => ({}) } as DOMRect;
  });
}
