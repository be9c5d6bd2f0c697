// The map stage's layouts: full, compact (a narrow shell, cards reflowed) and widget (a small
// window: the inset map and the widget panel only), the map's visibility and enlargement, the
// secondary cards, and the keys that switch them.
import { writeText } from "../frame/element-text";
import { appShell, requireElement } from "../frame/elements";
import { hooks, onDashboardKey, onWire, provide } from "../frame/hooks";
import { cancelHudIdle, wakeHud } from "../frame/hud";
import { drawWhenSeen } from "../frame/page-sight";
import { showToast } from "../frame/notice";
import { desktopPreferences as prefs, savePreferences } from "../frame/preferences";
import { routeIpAddress, routeModeLabel } from "../frame/regions";
import { frameState, isConnected, offlineIpPlaceholder, routeState } from "../frame/state";
import { stageState } from "./map-stage-state";

/** A window too small for the dashboard: the widget layout takes over (CSS pixels). */
export function isWidgetSize(width: number, height: number): boolean {
  return width <= 860 || height <= 640 || (width <= 980 && height <= 760 && width / height < 1.36);
}

export function isCompactSize(width: number): boolean {
  return width <= 1080;
}

/**
 * The app shell's size. The shell spans the viewport (100vw × 100vh), so the window's inner size
 * is its size, read without forcing a layout in the middle of a render.
 */
function shellSize(): { width: number; height: number } {
  return { width: window.innerWidth, height: window.innerHeight };
}

export function isCompactWidth(): boolean {
  return isCompactSize(shellSize().width);
}

export function isMapShown(): boolean {
  if (prefs.mapFocus) return true;
  if (frameState.widgetMode) return prefs.mapVisible;
  if (isCompactWidth()) return frameState.compactMapVisible;
  return prefs.mapVisible;
}

function setToggle(id: string, text: string, pressed: boolean): void {
  const button = requireElement(id);
  button.textContent = text;
  button.setAttribute("aria-pressed", String(pressed));
}

export function applyLayoutMode(persist = false): void {
  const { width, height } = shellSize();
  frameState.widgetMode = isWidgetSize(width, height) && !prefs.mapFocus;
  const compact = isCompactSize(width) && !prefs.mapFocus && !frameState.widgetMode;
  if (compact && !stageState.wasCompact) frameState.compactMapVisible = true;
  if (!compact && stageState.wasCompact && !prefs.mapFocus) frameState.compactMapVisible = prefs.mapVisible;
  stageState.wasCompact = compact;

  const shown = isMapShown();
  const shell = appShell();
  const stage = requireElement("map-stage");
  shell.classList.toggle("widget-mode", frameState.widgetMode);
  stage.classList.toggle("compact-mode", compact);
  stage.classList.toggle("map-hidden", !shown);
  stage.classList.toggle("hud-pinned", frameState.hudPinned);
  shell.classList.toggle("map-focus", prefs.mapFocus && shown && !frameState.widgetMode);

  setToggle("map-visibility-toggle", shown ? "Hide Map" : "Open Map", shown);
  setToggle("map-focus-toggle", prefs.mapFocus ? "Exit Enlarge" : "Enlarge Map", prefs.mapFocus);

  if (!shown) requireElement("map-tooltip").hidden = true;
  hooks.renderMapCallout?.();
  renderWidgetPanel();
  if (shown) wakeHud();
  else {
    cancelHudIdle();
    stage.classList.remove("hud-idle");
  }
  if (persist) savePreferences();
}

export function renderWidgetPanel(): void {
  drawWhenSeen(drawWidgetPanel);
}

function drawWidgetPanel(): void {
  const connected = isConnected();
  const routing = routeState.routingInProgress;
  const region = routeState.selectedRegion;
  const text = (id: string, value: string) => writeText(requireElement(id), value);
  requireElement("widget-panel").hidden = !frameState.widgetMode;
  text("widget-state", routing ? "ROUTING" : connected ? "ONLINE" : "OFFLINE");
  text("widget-country", `${connected ? "Protected in" : "Selected"}: ${region.name}`);
  text("widget-ip", `IP: ${connected ? routeIpAddress(routeState.agentStatusSnapshot) : offlineIpPlaceholder}`);
  text("widget-mode", routeModeLabel(prefs.routeMode));
  text("widget-load", connected ? `Load ${region.load}%` : "Load --");
  const launch = requireElement<HTMLButtonElement>("widget-toggle-btn");
  writeText(launch, routing ? "Routing..." : connected ? "Stop Tunnel" : "Launch Tunnel");
  launch.disabled = routing;
  text("widget-map-toggle-btn", isMapShown() ? "Hide Map" : "Open Map");
}

export function setSecondaryView(shown: boolean, persist = true): void {
  prefs.showSecondaryView = shown;
  requireElement("map-stage").classList.toggle("secondary-collapsed", !shown);
  setToggle("secondary-toggle", shown ? "Hide Details" : "Show Details", shown);
  hooks.renderShortcutStatus?.();
  if (persist) savePreferences();
}

/**
 * Open or hide the map; a compact layout keeps its own choice, copied into the stored one. A widget
 * window is narrow too, but it shows the stored choice, so that is what flips there.
 */
function toggleMapVisibility(): void {
  if (isCompactWidth() && !prefs.mapFocus && !frameState.widgetMode) {
    frameState.compactMapVisible = !frameState.compactMapVisible;
    prefs.mapVisible = frameState.compactMapVisible;
  } else {
    prefs.mapVisible = !prefs.mapVisible;
    if (prefs.mapVisible) frameState.compactMapVisible = true;
  }
  applyLayoutMode(true);
}

function toggleMapFocus(): void {
  prefs.mapFocus = !prefs.mapFocus;
  if (prefs.mapFocus) {
    prefs.mapVisible = true;
    frameState.compactMapVisible = true;
  }
  applyLayoutMode(true);
  hooks.applyMapTransform?.();
}

function toggleHudPinned(): void {
  frameState.hudPinned = !frameState.hudPinned;
  const stage = requireElement("map-stage");
  stage.classList.toggle("hud-pinned", frameState.hudPinned);
  if (frameState.hudPinned) {
    cancelHudIdle();
    stage.classList.remove("hud-idle");
    showToast("HUD pinned", "info");
  } else {
    wakeHud();
    showToast("HUD auto-hide enabled", "info");
  }
}

provide({ applyLayoutMode, isCompactWidth, isMapShown, renderWidgetPanel, setSecondaryView });

onWire(() => {
  requireElement("secondary-toggle").addEventListener("click", () => setSecondaryView(!prefs.showSecondaryView));
  requireElement("map-visibility-toggle").addEventListener("click", toggleMapVisibility);
  requireElement("map-focus-toggle").addEventListener("click", toggleMapFocus);
  requireElement("widget-map-toggle-btn").addEventListener("click", () => {
    if (!frameState.widgetMode) return toggleMapVisibility();
    prefs.mapVisible = !isMapShown();
    applyLayoutMode(true);
  });
  requireElement("widget-toggle-btn").addEventListener("click", () => {
    if (routeState.routingInProgress) return;
    void (isConnected() ? hooks.disconnectRoute?.() : hooks.connectRoute?.());
  });
});

onDashboardKey((event) => {
  switch (event.key.toLowerCase()) {
    case "v":
      setSecondaryView(!prefs.showSecondaryView);
      break;
    case "m":
      toggleMapVisibility();
      break;
    case "e":
      toggleMapFocus();
      break;
    case "0":
      hooks.resetMapView?.();
      hooks.renderMapCallout?.();
      break;
    case "p":
      toggleHudPinned();
      break;
  }
});
