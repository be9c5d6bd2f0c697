// The menu-bar tooltip: six lines, sent only when the text changes.
import { invokeCommand } from "./command-client";
import { desktopPreferences } from "./preferences";
import { routeIpAddress, routeModeLabel } from "./regions";
import { frameState, isConnected, offlineIpPlaceholder, routeState, routeStateLabel } from "./state";

export function trayTooltipText(): string {
  const connected = isConnected();
  const region = routeState.selectedRegion;
  return [
    "Warderlyn Desktop",
    `Status: ${routeStateLabel()} (${routeModeLabel(desktopPreferences.routeMode)})`,
    `Route: ${connected ? region.name : `Selected: ${region.name}`}`,
    `Load: ${connected ? `${region.load}%` : "--"}`,
    `IP: ${connected ? routeIpAddress(routeState.agentStatusSnapshot) : offlineIpPlaceholder}`,
    frameState.trayGatewayLine,
  ].join("\n");
}

export function pushTrayTooltip(): void {
  const text = trayTooltipText();
  if (text === frameState.lastTrayTooltip) return;
  // Remembered before sending: a failed send is not repeated until the text changes.
  frameState.lastTrayTooltip = text;
  invokeCommand("set_tray_tooltip", { tooltip: text }).catch(() => {});
}
