// The route itself: the status strip, the connection card and its buttons, the status refresh
// with its 5-second countdown, and connect, disconnect and reroute against the local agent.
import { writeText } from "../frame/element-text";
import { invokeCommand } from "../frame/command-client";
import { requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { drawWhenSeen } from "../frame/page-sight";
import { refreshSuiteWhenSeen } from "../frame/suite-refresh";
import { driveAnimations, wakeOnChange, writeWithNextFrame } from "../frame/stage-clock";
import { hideToast, showToast } from "../frame/notice";
import { desktopPreferences as prefs, isAuthGateOpen, type DesktopPreferences } from "../frame/preferences";
import {
  findRegion,
  hopCount,
  randomOtherRegion,
  routeIpAddress,
  routeModeLabel,
  type RouteStatus,
} from "../frame/regions";
import { refreshGatewayHealth, refreshPlatformStatus } from "../frame/refreshes";
import { isConnected, offlineIpPlaceholder, routeState } from "../frame/state";
import { errorText, formatDateTime } from "../frame/text";
import { pushTrayTooltip } from "../frame/tray-tooltip";
import { deckState } from "./route-deck-state";

const regionName = () => routeState.selectedRegion.name;
const modeLabel = () => routeModeLabel(prefs.routeMode);

function setText(id: string, text: string): void {
  writeText(requireElement(id), text);
}

// Every caller passes the route's state of the moment, which is what a waiting draw reads too.
export function renderTopStatus(_connected: boolean): void {
  drawWhenSeen(drawTopStatus);
}

function drawTopStatus(): void {
  const connected = isConnected();
  const strip = requireElement("top-status");
  const routing = routeState.routingInProgress;
  strip.classList.toggle("connected", connected);
  strip.classList.toggle("disconnected", !connected);
  strip.classList.toggle("routing", routing);
  setText("top-status-label", routing ? "ROUTING" : connected ? "ONLINE" : "OFFLINE");
  if (routing) {
    setText("top-status-meta", `Negotiating ${modeLabel()} route`);
    setText("top-status-text", "Handshake active");
  } else if (connected) {
    setText("top-status-meta", `${regionName()} • ${hopCount(true)} hops`);
    setText("top-status-text", "Protected route live");
  } else {
    setText("top-status-meta", `Selected region: ${regionName()}`);
    setText("top-status-text", "Protection idle");
  }
  hooks.renderShortcutStatus?.();
  hooks.renderWidgetPanel?.();
}

export function renderRouteButtons(): void {
  const connected = isConnected();
  const routing = routeState.routingInProgress;
  const connect = requireElement<HTMLButtonElement>("connect-btn");
  const disconnect = requireElement<HTMLButtonElement>("disconnect-btn");
  const reroute = requireElement<HTMLButtonElement>("change-server-btn");
  connect.hidden = connected;
  disconnect.hidden = !connected;
  reroute.hidden = !connected;
  connect.disabled = routing || connected;
  disconnect.disabled = routing || !connected;
  reroute.disabled = routing || !connected;
  hooks.renderWidgetPanel?.();
}

export function renderConnectionCard(): void {
  drawWhenSeen(drawConnectionCard);
  refreshSuiteWhenSeen();
  pushTrayTooltip();
}

// Out of sight the link figures' own timer still moves a degrading route.
function drawConnectionCard(): void {
  const connected = isConnected();
  const region = routeState.selectedRegion;
  renderTopStatus(connected);
  const card = requireElement("connection-card");
  card.classList.toggle("connected", connected);
  card.classList.toggle("disconnected", !connected);
  const snapshot = routeState.agentStatusSnapshot;
  if (connected && snapshot) {
    const syncedAt = typeof snapshot.last_connected_at === "string" ? snapshot.last_connected_at : "";
    setText("summary-state", `Protected in ${region.name}`);
    setText("summary-meta", `Secure route active • synced ${formatDateTime(syncedAt)}`);
    setText("summary-ip", routeIpAddress(snapshot));
    setText("summary-load", `${region.load}% Load`);
  } else {
    setText("summary-state", "Protection is offline");
    setText("summary-meta", `Selected region: ${region.name}`);
    setText("summary-ip", offlineIpPlaceholder);
    setText("summary-load", "--");
  }
  setText("summary-protocol", `${region.protocol} • ${modeLabel()} profile`);
  requireElement("load-row").hidden = !connected;

  renderRouteButtons();
  hooks.renderRoutePath?.();
  hooks.updateLinkMetrics?.(connected);
  hooks.renderRouteIntel?.();
  hooks.renderMapCallout?.();
  hooks.renderWidgetPanel?.();
  hooks.renderOpsDeck?.();
}

/** The catalogue code a node id names ("nl-ams-3" names nl), or null. */
export function regionCodeFromNodeId(nodeId: unknown): string | null {
  if (typeof nodeId !== "string") return null;
  const match = /^([A-Za-z]{2})[-_]/.exec(nodeId);
  const code = match?.[1]?.toLowerCase();
  return code && findRegion(code) ? code : null;
}

// Status countdown: 5, 4, 3, 2, 1, then 5 again with a refresh.

const countdownStepMs = 1000;
let countdownTimer: ReturnType<typeof setInterval> | null = null;

const drawFlightDeck = () => hooks.renderFlightDeck?.();

function countdownStep(): void {
  deckState.statusCountdown = deckState.statusCountdown <= 1 ? 5 : deckState.statusCountdown - 1;
  writeWithNextFrame(drawFlightDeck);
  if (deckState.statusCountdown === 5) void refreshAgentStatus();
}

export function startStatusCountdown(): void {
  if (countdownTimer !== null) return;
  countdownTimer = setInterval(countdownStep, countdownStepMs);
}

/** Back to 5 with a fresh 5-second cycle (once the countdown runs). */
function resetStatusCountdown(): void {
  deckState.statusCountdown = 5;
  if (countdownTimer === null) return;
  clearInterval(countdownTimer);
  countdownTimer = setInterval(countdownStep, countdownStepMs);
}

function mirrorRouteOptions(status: RouteStatus): void {
  if (typeof status.killswitch_enabled === "boolean") {
    prefs.enableKillswitch = status.killswitch_enabled;
    requireElement<HTMLInputElement>("killswitch").checked = status.killswitch_enabled;
  }
  if (typeof status.dns_enabled === "boolean") {
    prefs.enableDns = status.dns_enabled;
    requireElement<HTMLInputElement>("dns").checked = status.dns_enabled;
  }
}

export async function refreshAgentStatus(): Promise<void> {
  const wasConnected = isConnected();
  try {
    const status = await invokeCommand<RouteStatus>("agent_status");
    routeState.agentStatusSnapshot = status;
    routeState.statusRefreshFailed = false;
    if (!deckState.bridgeOnline) {
      hooks.logRouteEvent?.("Desktop bridge restored", "Local protection services are responding again.", "success");
    }
    deckState.bridgeOnline = true;
    const adopted = regionCodeFromNodeId(status.node_id);
    if (adopted) hooks.selectRegion?.(adopted);
    mirrorRouteOptions(status);
    const lastError = status.last_error;
    setText("status-error", typeof lastError === "string" && lastError ? lastError : "None reported");
    renderConnectionCard();
    hooks.renderMapPins?.();
    hooks.renderRegionList?.();
    hideToast();
    const connected = isConnected();
    if (!wasConnected && connected)
      hooks.logRouteEvent?.("Route active", `${regionName()} edge online in ${modeLabel()} mode.`, "success");
    if (wasConnected && !connected)
      hooks.logRouteEvent?.("Route offline", "Tunnel ended and traffic is no longer encrypted.", "warn");
    hooks.setSessionLogLine?.(
      connected
        ? `Protection active in ${regionName()} • ${modeLabel()} profile`
        : `Ready to protect in ${regionName()}`,
    );
  } catch {
    routeState.agentStatusSnapshot = null;
    routeState.statusRefreshFailed = true;
    if (deckState.bridgeOnline)
      hooks.logRouteEvent?.("Desktop bridge offline", "Local protection services are not responding.", "warn");
    deckState.bridgeOnline = false;
    setText("status-error", "Protection service unavailable");
    renderConnectionCard();
    hooks.renderMapPins?.();
    showToast("Desktop protection service is unavailable. Open Desktop health for details.", "error");
    hooks.setSessionLogLine?.("Desktop protection service unavailable");
  }
  resetStatusCountdown();
  hooks.renderFlightDeck?.();
  await refreshGatewayHealth();
  await refreshPlatformStatus();
  await hooks.runBackendSync?.();
}

export interface ConnectRequest {
  region: string;
  planTier: DesktopPreferences["planTier"] | null;
  routeMode: DesktopPreferences["routeMode"];
  enable_killswitch: boolean;
  enable_dns: boolean;
}

/** Exactly what the agent needs for a route; no credentials travel with it. */
export function buildConnectRequest(): ConnectRequest {
  return {
    region: routeState.selectedRegion.region,
    planTier: prefs.planTier || null,
    routeMode: prefs.routeMode,
    enable_killswitch: requireElement<HTMLInputElement>("killswitch").checked,
    enable_dns: requireElement<HTMLInputElement>("dns").checked,
  };
}

function beginRouteOperation(): void {
  routeState.routingInProgress = true;
  resetStatusCountdown();
}

function endRouteOperation(): void {
  routeState.routingInProgress = false;
  renderTopStatus(isConnected());
  renderRouteButtons();
}

export async function connectRoute(): Promise<void> {
  if (routeState.routingInProgress) return;
  if (!isAuthGateOpen()) {
    hooks.openAuthGate?.("welcome", "Authenticate to launch a tunnel.", null);
    showToast("Authenticate before launching route controls.", "info");
    return;
  }
  hideToast();
  const request = buildConnectRequest();
  routeState.connectRequests += 1;
  beginRouteOperation();
  try {
    renderRouteButtons();
    renderTopStatus(isConnected());
    hooks.setSessionLogLine?.(`Starting protection in ${regionName()}...`);
    hooks.logRouteEvent?.("Route requested", `Launching ${modeLabel()} tunnel toward ${regionName()}.`, "info");
    hooks.showOverlay?.("connecting");
    try {
      await invokeCommand("agent_connect", { request });
    } catch (error) {
      hooks.showOverlay?.("none");
      hooks.logRouteEvent?.("Route launch failed", errorText(error, "Handshake failed."), "warn");
      showToast(errorText(error, "Connect failed. Check Desktop health and try again."), "error");
      hooks.setSessionLogLine?.("Route launch failed • review Desktop health");
      return;
    }
    await refreshAgentStatus();
    hooks.showOverlay?.(
      "connected",
      "Connection established",
      `Protected connection established in ${regionName()}.`,
      "Done",
      "Protected",
    );
    hooks.logRouteEvent?.("Handshake complete", `${regionName()} is now protecting this device.`, "success");
    hooks.setSessionLogLine?.(`Protection active in ${regionName()} • ${modeLabel()} profile`);
  } finally {
    endRouteOperation();
  }
}

export async function disconnectRoute(): Promise<void> {
  if (routeState.routingInProgress) return;
  routeState.disconnectRequests += 1;
  beginRouteOperation();
  try {
    hideToast();
    renderRouteButtons();
    renderTopStatus(isConnected());
    hooks.setSessionLogLine?.("Stopping protection...");
    try {
      await invokeCommand("agent_disconnect");
    } catch (error) {
      hooks.logRouteEvent?.("Stop request failed", errorText(error, "Unable to stop tunnel."), "warn");
      showToast(errorText(error, "Disconnect failed. Check Desktop health."), "error");
      hooks.setSessionLogLine?.("Unable to stop protection • desktop service still reports an active route");
      return;
    }
    await refreshAgentStatus();
    hooks.showOverlay?.(
      "disconnected",
      "Protection stopped",
      "Your protected connection has been closed.",
      "Done",
      "Offline",
    );
    hooks.logRouteEvent?.("Route stopped", "Protected connection ended.", "warn");
    hooks.setSessionLogLine?.("Protection stopped • direct connection restored");
  } finally {
    endRouteOperation();
  }
}

export async function rerouteToRandomRegion(): Promise<void> {
  const next = randomOtherRegion(routeState.selectedRegion.code);
  hooks.logRouteEvent?.("Reroute queued", `Switching tunnel target to ${next.name}.`, "info");
  hooks.selectRegion?.(next.code);
  await connectRoute();
}

provide({
  connectRoute,
  disconnectRoute,
  refreshAgentStatus,
  renderConnectionCard,
  renderTopStatus,
  rerouteToRandomRegion,
  startStatusCountdown,
});

onWire(() => {
  // The status dot pulses on the stage clock while it can be seen.
  const strip = requireElement("top-status");
  const gate = requireElement("auth-gate");
  const dot = requireElement("top-status-dot");
  driveAnimations(dot, () => !strip.hidden && gate.hidden && dot.getClientRects().length > 0);
  wakeOnChange([strip, gate]);
  requireElement("connect-btn").addEventListener("click", () => void connectRoute());
  requireElement("disconnect-btn").addEventListener("click", () => void disconnectRoute());
  requireElement("change-server-btn").addEventListener("click", () => void rerouteToRandomRegion());
});
