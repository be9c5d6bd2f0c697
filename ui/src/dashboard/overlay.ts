// The modal overlay: route progress while a connect runs (three phases that rotate until the
// overlay changes), the outcome of a connect or disconnect, and the feature guides.
import { writeText } from "../frame/element-text";
import type { OverlayKind } from "../contracts/frame-hooks";
import { appShell, requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { closeLayerOf, openLayer } from "../frame/modal-layers";
import { desktopPreferences as prefs } from "../frame/preferences";
import { hopCount, routeModeLabel } from "../frame/regions";
import { isConnected, routeState } from "../frame/state";
import { setOverlayPoints } from "../frame/views";
import { stageState } from "./map-stage-state";

export const connectPhaseMs = 1100;

interface ConnectPhase {
  tag: string;
  title: string;
  body: string;
  progress: number;
  label: string;
}

/** Built from the current state each time one is shown. */
export function connectPhases(): ConnectPhase[] {
  const region = routeState.selectedRegion.name;
  return [
    {
      tag: "Preparing",
      title: "Initializing route graph",
      body: `Scanning ${region} edge capacity and validating credentials.`,
      progress: 22,
      label: "Identity",
    },
    {
      tag: "Negotiating",
      title: "Negotiating encrypted tunnel",
      body: `Binding ${routeModeLabel(prefs.routeMode)} profile through ${prefs.secureCore ? "protected relay" : "direct exit"}.`,
      progress: 56,
      label: "Tunnel",
    },
    {
      tag: "Hardening",
      title: "Applying policy guards",
      body: `${prefs.enableKillswitch ? "Guard rails armed" : "Guard rails optional"} with ${prefs.enableDns ? "DNS protection" : "DNS passthrough"}.`,
      progress: 84,
      label: "Policy",
    },
  ];
}

let phaseTimer: ReturnType<typeof setInterval> | null = null;

function stopPhases(): void {
  if (phaseTimer !== null) clearInterval(phaseTimer);
  phaseTimer = null;
}

function setText(id: string, text: string): void {
  writeText(requireElement(id), text);
}

function setProgress(percent: number): void {
  requireElement("modal-progress-fill").style.width = `${percent}%`;
}

function renderPhase(): void {
  const phases = connectPhases();
  const position = stageState.connectPhaseIndex % phases.length;
  const phase = phases[position]!;
  setText("modal-tag", phase.tag);
  setText("modal-title", phase.title);
  setText("modal-body", phase.body);
  setProgress(phase.progress);
  setText("modal-stage", `${phase.label} phase ${position + 1}/${phases.length}`);
}

function startPhases(): void {
  stopPhases();
  stageState.connectPhaseIndex = 0;
  requireElement("modal-progress").hidden = false;
  requireElement("modal-stage").hidden = false;
  renderPhase();
  phaseTimer = setInterval(() => {
    if (stageState.overlayKind !== "connecting") return stopPhases();
    stageState.connectPhaseIndex += 1;
    renderPhase();
  }, connectPhaseMs);
}

function hideProgress(): void {
  requireElement("modal-progress").hidden = true;
  requireElement("modal-stage").hidden = true;
  setProgress(0);
}

export function showOverlay(kind: OverlayKind, title?: string, body?: string, action?: string, tag?: string): void {
  stageState.overlayKind = kind;
  const overlay = requireElement("modal-overlay");
  overlay.dataset.kind = kind;
  stopPhases();
  if (kind === "none") {
    overlay.hidden = true;
    closeLayerOf(overlay);
    hideProgress();
    requireElement("modal-facts").hidden = true;
    setOverlayPoints([]);
    appShell().classList.remove("connecting");
    hooks.renderFlightDeck?.();
    return;
  }

  overlay.hidden = false;
  // Its own text points to Space, so the route keys keep acting while it shows.
  openLayer(overlay, { level: 32, passesPageKeys: true, onEscape: () => showOverlay("none") });
  appShell().classList.toggle("connecting", kind === "connecting");
  const region = routeState.selectedRegion;
  const mode = routeModeLabel(prefs.routeMode);
  const hops = hopCount(routeState.routingInProgress || isConnected());
  requireElement("modal-facts").hidden = false;
  setText("modal-fact-region", `Region: ${region.name}`);
  setText("modal-fact-mode", `Mode: ${mode}`);
  setText("modal-fact-hops", `Hops: ${hops === 0 ? "idle" : hops}`);

  if (kind === "connecting") {
    setText("modal-action", action || "Cancel");
    setOverlayPoints([
      `Target edge load: ${region.load}%`,
      prefs.secureCore
        ? "Protected relay queued for stronger route privacy."
        : "Direct route selected for lower latency.",
      prefs.enableDns ? "Threat Rampart is active." : "DNS passthrough is active.",
    ]);
    startPhases();
    hooks.renderFlightDeck?.();
    return;
  }

  hideProgress();
  if (kind === "connected") {
    const confidence = requireElement("weather-confidence").textContent?.replace(/^Confidence /, "") ?? "";
    setText("modal-tag", tag || "Protected");
    setText("modal-title", title || "Connection established");
    setText("modal-body", body || `Connected to ${region.name}.`);
    setText("modal-action", action || "Done");
    setOverlayPoints([
      `${region.name} is protecting this device now.`,
      `${mode} protection profile is active.`,
      `Live route confidence is ${confidence}.`,
    ]);
  } else {
    setText("modal-tag", tag || "Offline");
    setText("modal-title", title || "Route stopped");
    setText("modal-body", body || "Your traffic is no longer routed through VPN.");
    setText("modal-action", action || "Done");
    setOverlayPoints([
      "Encrypted route entries were removed from the policy table.",
      "Network traffic has returned to direct routing.",
      "Press Space to relaunch a secured route quickly.",
    ]);
  }
  hooks.renderFlightDeck?.();
}

provide({ showOverlay });

onWire(() => {
  // Closing only hides the overlay; a connect that is running goes on.
  requireElement("modal-action").addEventListener("click", () => showOverlay("none"));
});
