// The map HUD fades after a while without pointer activity, unless it is pinned.
import { requireElement } from "./elements";
import { desktopPreferences } from "./preferences";
import { frameState, hudIdleDelayMs } from "./state";

let hudIdleTimer: ReturnType<typeof setTimeout> | null = null;

export function cancelHudIdle(): void {
  if (hudIdleTimer !== null) clearTimeout(hudIdleTimer);
  hudIdleTimer = null;
}

export function scheduleHudIdle(): void {
  cancelHudIdle();
  const stage = requireElement("map-stage");
  if (frameState.hudPinned || !desktopPreferences.mapVisible || frameState.widgetMode) {
    stage.classList.remove("hud-idle");
    return;
  }
  hudIdleTimer = setTimeout(() => {
    hudIdleTimer = null;
    stage.classList.add("hud-idle");
  }, hudIdleDelayMs);
}

export function wakeHud(): void {
  requireElement("map-stage").classList.remove("hud-idle");
  scheduleHudIdle();
}
