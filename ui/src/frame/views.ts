// Small view setters of the sign-in gate, the right-hand view and the overlay.
import { writeText } from "./element-text";
import { requireElement } from "./elements";
import { closeLayerOf, openLayer } from "./modal-layers";
import { desktopPreferences, savePreferences, type DesktopPreferences } from "./preferences";
import { frameState, type AuthStage } from "./state";

export function dropPrebootClass(): void {
  document.documentElement.classList.remove("app-preboot-authenticated");
}

/**
 * Keeps the root's class page-hidden while the window is minimised or hidden: the style sheet
 * pauses every animation under it, so a window nobody sees produces no frames.
 */
export function followPageVisibility(): void {
  const update = () => document.documentElement.classList.toggle("page-hidden", document.hidden);
  document.addEventListener("visibilitychange", update);
  update();
}

export const lockedStatus = "Authenticate to unlock Warderlyn.";

export function setAuthStatus(text: string): void {
  requireElement("auth-status").textContent = text;
}

let authErrorWrites = 0;

/** Counts writes to the error line, so a reply can tell whether the line changed since its request. */
export function authErrorVersion(): number {
  return authErrorWrites;
}

export function setAuthError(text: string | null): void {
  authErrorWrites += 1;
  const line = requireElement("auth-error");
  if (!text) {
    line.hidden = true;
    line.textContent = "";
    return;
  }
  line.textContent = text;
  line.hidden = false;
}

/** The gate covers the whole window: while it shows, nothing behind it takes focus, and Escape does nothing. */
export function setAuthGateVisible(visible: boolean): void {
  const gate = requireElement("auth-gate");
  gate.hidden = !visible;
  if (visible) openLayer(gate, { level: 60 });
  else closeLayerOf(gate);
}

export function setAuthStage(stage: AuthStage): void {
  frameState.authStage = stage;
  requireElement("auth-stage-welcome").hidden = stage !== "welcome";
  requireElement("auth-form").hidden = stage !== "sign-in";
  requireElement("auth-stage-installer").hidden = stage !== "installer";
  requireElement("auth-gate").classList.toggle("auth-gate--installer", stage === "installer");
  const card = requireElement("auth-card");
  card.classList.toggle("auth-card--welcome", stage === "welcome");
  card.classList.toggle("auth-card--installer", stage === "installer");
  requireElement("auth-welcome-logo-global").hidden = stage !== "welcome";
}

/** `reportsSync`: the line reports the back-end sync's outcome, so a later degraded cycle replaces it. */
export function setOpsActionOutput(text: string, reportsSync = false): void {
  frameState.opsActionOutput = text;
  frameState.opsActionOutputReportsSync = reportsSync;
  writeText(requireElement("ops-action-output"), text);
}

export function setRightView(view: DesktopPreferences["rightView"], persist = true): void {
  desktopPreferences.rightView = view;
  requireElement("map-stage").hidden = view !== "mesh";
  requireElement("ops-stage").hidden = view !== "ops";
  const toggle = requireElement("ops-view-toggle");
  toggle.textContent = view === "ops" ? "Back to connection map" : "Open desktop diagnostics";
  toggle.setAttribute("aria-pressed", String(view === "ops"));
  if (persist) savePreferences();
}

export function setOverlayPoints(points: string[]): void {
  const list = requireElement("modal-points");
  list.replaceChildren(
    ...points.map((point) => {
      const item = document.createElement("li");
      item.textContent = point;
      return item;
    }),
  );
  list.hidden = points.length === 0;
}
