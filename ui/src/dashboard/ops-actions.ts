// The operations deck's buttons: the two sync buttons, the twelve quick actions with their output
// line, the diagnostics export to the clipboard, and the sidebar toggle that shows the deck.
import { requireElement } from "../frame/elements";
import { hooks, onWire } from "../frame/hooks";
import { openSuitePage } from "../frame/links";
import { showToast } from "../frame/notice";
import { desktopPreferences as prefs, isAuthGateOpen, savePreferences } from "../frame/preferences";
import { refreshGatewayHealth, refreshPlatformStatus } from "../frame/refreshes";
import { frameState, isConnected, routeState } from "../frame/state";
import { formatDateTime } from "../frame/text";
import { setOpsActionOutput as line, setRightView } from "../frame/views";
import { degradedSyncLine, diagnosticsExport, opsState } from "./ops-state";

export const signOutQuestion = "Sign out now? This will clear local session state and return to the welcome screen.";

async function syncAndReport(): Promise<void> {
  await hooks.runBackendSync?.();
  showToast("Ops deck refreshed.");
  line(`Ops deck refreshed. Sync state: ${opsState.backendSyncState}.`, true);
}

async function fullSync(): Promise<void> {
  await hooks.refreshAgentStatus?.();
  await hooks.runBackendSync?.();
  showToast("Full account refresh completed.");
  // Completed is not said of a cycle that could not read everything.
  line(
    opsState.backendSyncState === "degraded"
      ? degradedSyncLine
      : "Full sync completed across agent status, gateway health, platform, and account data.",
    true,
  );
}

async function validateSession(): Promise<void> {
  line("Validating session token and auth posture...");
  if (!prefs.authGatePassed || prefs.authMethod === "locked") {
    await hooks.validateExistingSession?.();
    if (!isAuthGateOpen()) {
      line("Session validation failed. Sign in with your account or restore an existing session.");
      return;
    }
  } else {
    await hooks.refreshAgentStatus?.();
    await hooks.runBackendSync?.();
  }
  line(`Session valid. Last auth: ${formatDateTime(prefs.lastAuthAt)}.`);
  showToast("Session validation completed.");
}

async function routeProbe(): Promise<void> {
  line("Running route probe: gateway, platform services, and agent metrics...");
  await refreshGatewayHealth();
  await refreshPlatformStatus();
  await hooks.runBackendSync?.();
  const gateway = frameState.gatewayHealthSnapshot?.online ? "healthy" : "degraded";
  const platform = frameState.platformStatusSnapshot?.status || "unknown";
  line(
    `Probe complete. Gateway ${gateway}; platform ${platform}; account connection ${opsState.backendSyncState}.`,
    true,
  );
  showToast("Route probe completed.");
}

async function forceReroute(): Promise<void> {
  if (routeState.routingInProgress) {
    line("Route operation already active.");
    return;
  }
  if (!isAuthGateOpen()) {
    hooks.openAuthGate?.("welcome", "Authenticate to execute reroute actions.", null);
    line("Reroute blocked: authentication required.");
    return;
  }
  const before = routeState.selectedRegion.name;
  if (isConnected()) {
    await hooks.rerouteToRandomRegion?.();
  } else {
    hooks.selectFreshRegion?.();
    await hooks.connectRoute?.();
  }
  const after = routeState.selectedRegion.name;
  line(`Reroute command executed: ${before} -> ${after}.`);
  showToast(`Reroute command sent to ${after}.`);
}

function resetHudLayout(): void {
  prefs.cardOffsets = {};
  savePreferences();
  hooks.applyHudCardOffsets?.();
  hooks.resetMapView?.(true);
  line("HUD card positions and map viewport reset to baseline.");
  hooks.logRouteEvent?.("HUD reset", "Card positions and map zoom reset to defaults.", "info");
  showToast("HUD layout reset.");
}

function lockGate(): void {
  hooks.lockAuthGate?.("Security gate locked on this Mac.", false);
  line("Auth gate locked. Existing session remains available until sign-out.");
  showToast("Auth gate locked.");
}

async function confirmSignOut(): Promise<void> {
  if (!window.confirm(signOutQuestion)) {
    line("Sign out cancelled.");
    return;
  }
  await hooks.signOut?.();
}

function openHelpCenter(): void {
  if (openSuitePage("help-center", "Help Center opened.")) {
    line("Help Center opened with recovery, browser protection, and support workflows.");
  }
}

function runDiagnostics(): void {
  if (openSuitePage("diagnostics", "Running diagnostics...")) {
    line("Running diagnostics from the live desktop and backend state...");
    void frameState.suiteController?.runDiagnostics();
  }
}

function checkUpdates(): void {
  if (openSuitePage("security-liveupdate", "Checking desktop update and protection status...")) {
    line("Checking installer metadata and protection-feed freshness...");
    void frameState.suiteController?.runLiveUpdate();
  }
}

export async function exportDiagnostics(): Promise<void> {
  try {
    await navigator.clipboard.writeText(JSON.stringify(diagnosticsExport(), null, 2));
  } catch {
    line("Diagnostics export failed. Clipboard access unavailable.");
    showToast("Unable to access clipboard for diagnostics export.", "error");
    return;
  }
  line("Diagnostics copied to clipboard as JSON.");
  showToast("Diagnostics exported to clipboard.");
}

function toggleRightView(): void {
  const view = prefs.rightView === "ops" ? "mesh" : "ops";
  setRightView(view);
  if (view === "ops") hooks.renderOpsDeck?.();
}

const buttons: [string, () => unknown][] = [
  ["ops-view-toggle", toggleRightView],
  ["ops-refresh-btn", syncAndReport],
  ["ops-sync-btn", fullSync],
  ["ops-action-session-btn", validateSession],
  ["ops-action-probe-btn", routeProbe],
  ["ops-action-reroute-btn", forceReroute],
  ["ops-action-reset-layout-btn", resetHudLayout],
  ["ops-action-lock-btn", lockGate],
  ["ops-action-signout-btn", confirmSignOut],
  ["ops-action-help-btn", openHelpCenter],
  ["ops-action-diagnostics-btn", runDiagnostics],
  ["ops-action-updates-btn", checkUpdates],
  ["ops-action-export-btn", exportDiagnostics],
];

onWire(() => {
  for (const [id, action] of buttons) requireElement(id).addEventListener("click", () => void action());
});
