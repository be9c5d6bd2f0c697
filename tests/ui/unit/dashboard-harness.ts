// Fresh dashboard modules over the real page skeleton, with a scripted native bridge.
import { freshModules, mountSkeleton } from "./support/page";

export const preferencesKey = "warderlyn.desktop.preferences.v2";

/** A reply: a value, an Error to reject with its message, or a function of the arguments. */
export type Reply = unknown | Error | ((args: Record<string, unknown> | undefined) => unknown);

export interface ScriptedBridge {
  calls: { cmd: string; args: Record<string, unknown> | undefined }[];
  replies: Record<string, Reply>;
  names(): string[];
}

export function scriptBridge(replies: Record<string, Reply>): ScriptedBridge {
  const bridge: ScriptedBridge = { calls: [], replies, names: () => bridge.calls.map((call) => call.cmd) };
  window.__WARDERLYN__ = {
    invoke(cmd, args) {
      bridge.calls.push({ cmd, args });
      if (!(cmd in bridge.replies)) return Promise.reject(`command ${cmd} not found`);
      try {
        const reply = bridge.replies[cmd];
        const value = typeof reply === "function" ? (reply as (a: unknown) => unknown)(args) : reply;
        return value instanceof Error ? Promise.reject(value.message) : Promise.resolve(value);
      } catch (error) {
        return Promise.reject(error instanceof Error ? error.message : String(error));
      }
    },
    listen: () => Promise.resolve(() => {}),
    closeWindow: () => Promise.resolve(),
  };
  return bridge;
}

export const idleStatus = {
  connected: false,
  node_id: null,
  endpoint: null,
  killswitch_enabled: true,
  dns_enabled: true,
  last_error: null,
  last_connected_at: null,
};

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

export const signedIn = { authGatePassed: true, authMethod: "credentials", email: "jane.doe@example.com", shellLayoutVersion: 2 };

/**
 * Mounts the skeleton, stores `preferences`, loads them and imports every dashboard module;
 * `wire` attaches the controls' listeners as start-up does.
 */
export async function loadDashboard(replies: Record<string, Reply>, { preferences = {}, wire = false } = {}) {
  freshModules();
  mountSkeleton();
  window.localStorage.setItem(preferencesKey, JSON.stringify({ shellLayoutVersion: 2, ...preferences }));
  const bridge = scriptBridge({ ...quietReplies, ...replies });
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
  prefsModule.loadPreferences();
  const { findRegion } = await import("../../../ui/src/frame/regions");
  state.routeState.selectedRegion = findRegion(prefsModule.desktopPreferences.lastCountry) ?? state.routeState.selectedRegion;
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
  };
}

export const $ = (id: string) => document.getElementById(id)!;
export const text = (id: string) => $(id).textContent;
export const ledgerTitles = () => [...document.querySelectorAll("#ledger-list .ledger-title")].map((node) => node.textContent);

export function press(key: string): KeyboardEvent {
  return new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
}
