// The settings events the page reports to the agent: the health ping after each gateway and
// platform refresh (at most one a minute while nothing changes) and the connection-style change.
// Fire and forget: nothing is sent while the gate is closed, and failures are not retried.
import type { RouteMode } from "../contracts/frame-hooks";
import { invokeCommand } from "../frame/command-client";
import { provide } from "../frame/hooks";
import { desktopPreferences as prefs, isAuthGateOpen } from "../frame/preferences";
import { frameState, isConnected, platformStatusState } from "../frame/state";
import { normalizePlanTier } from "../frame/text";
import { accountPlanTier } from "./account";
import { networkTrustHint, opsState, reconnectAttempts } from "./ops-state";

export interface SettingsEvent {
  type: string;
  payload: Record<string, unknown>;
}

export const healthPingIntervalMs = 60000;

export function buildSettingsEvent(type: string, payload: Record<string, unknown>): SettingsEvent {
  return { type, payload: { ...payload, client_platform: "desktop" } };
}

export async function emitSettingsEvents(events: SettingsEvent[]): Promise<void> {
  if (!isAuthGateOpen() || events.length === 0) return;
  try {
    await invokeCommand("agent_emit_settings_events", { request: { events } });
  } catch {
    // Reported again with the next change or ping.
  }
}

export function emitHealthPing(source: string): void {
  if (!isAuthGateOpen()) return;
  const platform = platformStatusState();
  const ok = frameState.gatewayHealthSnapshot?.online === true && platform !== "degraded";
  const detail = ok ? "tunnel_connected" : "instrumentation_reconnect_degraded";
  const trust = networkTrustHint();
  const attempts = reconnectAttempts();
  const connected = isConnected();
  const signature = [ok, detail, platform, trust, attempts, connected].map(String).join("|");
  const now = Date.now();
  const last = opsState.lastHealthPing;
  if (signature === last.signature && now - last.at < healthPingIntervalMs) return;
  opsState.lastHealthPing = { signature, at: now };
  const event = buildSettingsEvent("health_ping", {
    at: new Date(now).toISOString(),
    client_version: frameState.currentAppVersion || "unknown",
    ok,
    detail,
    network_trust_hint: trust,
    platform_status: platform,
    route_mode: prefs.routeMode,
    reconnect_attempts: attempts,
    tunnel_connected: connected,
    source_action: source,
  });
  void emitSettingsEvents([event]);
}

export function emitRouteModeChanged(previous: RouteMode, mode: RouteMode): void {
  const planTier = normalizePlanTier(accountPlanTier(frameState.accountSummarySnapshot) ?? prefs.planTier);
  const event = buildSettingsEvent("route_mode_changed", {
    at: new Date().toISOString(),
    mode,
    plan_tier: planTier,
    downgraded: previous === "stealth" && mode !== "stealth" && planTier === "free",
    network_trust_hint: networkTrustHint(),
    platform_status: platformStatusState(),
    manual_override_intent: "user_selected_route_mode",
    reconnect_attempts: reconnectAttempts(),
    tunnel_connected: isConnected(),
    source_action: "desktop.route_mode_changed",
  });
  void emitSettingsEvents([event]);
}

provide({ emitHealthPing, emitRouteModeChanged });
