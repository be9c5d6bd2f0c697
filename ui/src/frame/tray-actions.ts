// What the twelve menu-bar actions do on the page. Handlers start their work and do not wait.
import { listenNativeEvent } from "./command-client";
import { hooks } from "./hooks";
import { openSuitePage, openSupportMail } from "./links";
import { showToast } from "./notice";
import { desktopPreferences, savePreferences } from "./preferences";
import { frameState, isConnected, routeState } from "./state";
import { errorText } from "./text";
import { setRightView } from "./views";

function closeSuite(): void {
  frameState.suiteController?.close();
}

/** Map shown again; in a compact window the compact map too, unless enlarged or widget-sized. */
export function showMapAgain(): void {
  desktopPreferences.mapVisible = true;
  if (hooks.isCompactWidth?.() && !desktopPreferences.mapFocus && !frameState.widgetMode) {
    frameState.compactMapVisible = true;
  }
  if (hooks.applyLayoutMode) hooks.applyLayoutMode(true);
  else savePreferences();
}

function openConnectionSettings(notice: string): void {
  closeSuite();
  const panel = document.querySelector<HTMLDetailsElement>(".advanced-panel");
  if (panel) panel.open = true;
  hooks.setActiveTab?.("countries");
  showToast(notice);
}

async function restartRoute(): Promise<void> {
  if (isConnected()) await hooks.disconnectRoute?.();
  await hooks.connectRoute?.();
}

export const trayActions: Record<string, () => void> = {
  connect: () => void hooks.connectRoute?.(),
  disconnect: () => void hooks.disconnectRoute?.(),
  "pause-route": () => void hooks.disconnectRoute?.(),
  "restart-route": () => {
    if (routeState.routingInProgress) return;
    void restartRoute();
  },
  "open-dashboard": () => {
    closeSuite();
    setRightView("mesh");
    hooks.setActiveTab?.("countries");
    showMapAgain();
    showToast("Dashboard ready.");
  },
  "open-account": () => {
    closeSuite();
    setRightView("ops");
    hooks.setActiveTab?.("profiles");
    hooks.renderOpsDeck?.();
    showToast("Account route profiles opened.");
  },
  "open-settings": () => openConnectionSettings("Settings opened."),
  troubleshoot: () => openConnectionSettings("Troubleshoot: review gateway, platform status, and last error."),
  feedback: () => {
    openSupportMail({ subject: "Warderlyn Desktop feedback", source: "tray" })
      .then(() => showToast("Support email opened in your default mail app."))
      .catch((error: unknown) => showToast(errorText(error, "Unable to open the feedback inbox."), "error"));
  },
  about: () => showToast(`Warderlyn Desktop v${frameState.currentAppVersion} is active.`),
  "open-docs": () => {
    openSuitePage("help-center", "Help Center opened.");
  },
  "check-updates": () => {
    if (openSuitePage("security-liveupdate", "Checking desktop update and protection status...")) {
      void frameState.suiteController?.runLiveUpdate();
    }
  },
};

export function handleTrayAction(payload: unknown): void {
  if (typeof payload !== "string" || !Object.prototype.hasOwnProperty.call(trayActions, payload)) return;
  trayActions[payload]?.();
}

export function listenTrayActions(): Promise<unknown> {
  return listenNativeEvent<string>("tray-action", (event) => handleTrayAction(event.payload));
}
