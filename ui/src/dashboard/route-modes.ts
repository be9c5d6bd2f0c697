// The connection style: stealth, balanced or performance, and the theme each one gives the shell.
import { appShell, requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { desktopPreferences as prefs, savePreferences, type DesktopPreferences } from "../frame/preferences";
import { routeModeLabel } from "../frame/regions";
import { isConnected, routeState } from "../frame/state";

export type RouteMode = DesktopPreferences["routeMode"];

const modeButtons: readonly [string, RouteMode][] = [
  ["mode-stealth", "stealth"],
  ["mode-balanced", "balanced"],
  ["mode-performance", "performance"],
];

export function applyRouteModeTheme(): void {
  appShell().dataset.routeMode = prefs.routeMode;
  for (const [id, mode] of modeButtons) requireElement(id).classList.toggle("active", prefs.routeMode === mode);
}

export function setRouteMode(mode: RouteMode): void {
  const previous = prefs.routeMode;
  prefs.routeMode = mode;
  savePreferences();
  const connected = isConnected();
  applyRouteModeTheme();
  hooks.renderTopStatus?.(connected);
  hooks.renderRoutePath?.();
  hooks.renderRouteIntel?.();
  hooks.renderMapCallout?.();
  hooks.updateLinkMetrics?.(connected);
  const region = routeState.selectedRegion.name;
  hooks.setSessionLogLine?.(`Connection style set to ${routeModeLabel(mode)} • ${region}`);
  if (mode === previous) return;
  hooks.logRouteEvent?.(
    "Connection style updated",
    `${routeModeLabel(previous)} -> ${routeModeLabel(mode)} on ${region}`,
    "info",
  );
  hooks.emitRouteModeChanged?.(previous, mode);
}

provide({ applyRouteModeTheme, setRouteMode });

onWire(() => {
  for (const [id, mode] of modeButtons) requireElement(id).addEventListener("click", () => setRouteMode(mode));
});
