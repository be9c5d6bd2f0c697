// Scans: the preset scans with their latest job, and the runner card shown on every tab while a
// scan or a restored Smart Scan step is under way.
import type { PageState } from "../../contracts/suite";
import { member } from "../../frame/text";
import { actionButtonHtml, escapeHtml, formatByteSize } from "../helpers";
import { scanJobSummary, scanPresetLabel } from "./labels";

const scanTabs: [PageState["scansTab"], string][] = [
  ["preset", "Preset scans"],
  ["custom", "Custom scans"],
  ["exclusions", "Exclusions"],
];

const presets: ["quick" | "full", string, string][] = [
  ["quick", "Quick Scan", "Scan common persistence paths and high-risk malware locations on this Mac."],
  ["full", "Full Scan", "Inspect the full device and quarantine new high-risk files on this Mac."],
];

export function emptyCardHtml(illustration: string, title: string, text: string, extra = ""): string {
  return `<article class="suite-empty-card">
    <div class="suite-illustration">${escapeHtml(illustration)}</div>
    <h3>${escapeHtml(title)}</h3>
    <p>${escapeHtml(text)}</p>
    ${extra}
  </article>`;
}

function presetTabHtml(state: PageState): string {
  // No second scan while one is still polled, even after its card was stopped.
  const busy = state.antivirusSyncing || state.antivirusScanPolling;
  const rows = presets
    .map(
      ([preset, title, text]) => `<div class="suite-list-row">
        <div>
          <h4>${escapeHtml(title)}</h4>
          <p class="suite-muted">${escapeHtml(text)}</p>
          <p class="suite-muted">${escapeHtml(scanJobSummary(state.antivirusActiveJob, preset))}</p>
        </div>
        ${actionButtonHtml("start-scan", "Start", "suite-cta", { preset }, busy)}
      </div>`,
    )
    .join("");
  return `<article class="suite-card suite-card-list">${rows}</article>
    <p class="suite-muted">${escapeHtml(state.antivirusStatusMessage)}</p>`;
}

function tabContentHtml(state: PageState): string {
  if (state.scansTab === "custom") {
    return emptyCardHtml(
      "SYNC",
      "Scheduled scans are not managed from this suite yet",
      "On-demand quick and full scans are available on this Mac. Scheduled scans are not managed here yet.",
    );
  }
  if (state.scansTab === "exclusions") {
    return emptyCardHtml(
      "READ",
      "Exclusions are not configurable from desktop yet",
      "The current suite reflects live scan and quarantine activity. Antivirus exclusions will move here when that desktop workflow is ready.",
    );
  }
  return presetTabHtml(state);
}

interface RunnerView {
  chip: string;
  ring: number;
  headline: string;
  detail: string;
  buttons: string;
}

const stopButton = () => actionButtonHtml("smart-scan-stop", "Stop scan", "suite-cta secondary");

function projectedCleanup(state: PageState): { bytes: number; candidates: number } {
  const summary = state.cleanupRecommendationSummary;
  const bytes = Number(member(summary, "projectedReclaimedBytes"));
  const candidates = Number(member(summary, "totalCandidates"));
  return {
    bytes: Number.isFinite(bytes) ? bytes : 0,
    candidates: Number.isFinite(candidates) ? candidates : 0,
  };
}

function runnerView(state: PageState, label: string, smart: boolean): RunnerView | null {
  const cleanupChip = "Step 2/3: Cleanup";
  switch (state.smartScanPhase) {
    case "stage1":
      return {
        chip: smart ? "Step 1/3: Threat scan" : "Running scan",
        ring: state.smartScanProgress,
        headline: `Scanning... ${state.smartScanProgress}%`,
        detail: smart
          ? "Scanning files, apps, and route policy posture."
          : `Running ${label.toLowerCase()} across the selected scope.`,
        buttons: stopButton(),
      };
    case "quick-clean-offer": {
      const { bytes, candidates } = projectedCleanup(state);
      return {
        chip: cleanupChip,
        ring: 100,
        headline: `Free up ${formatByteSize(bytes)}`,
        detail:
          candidates > 0
            ? `Clean ${candidates} junk file target(s) and continue with route-health checks.`
            : "Run a cleanup scan to refresh the current junk-file candidate set.",
        buttons:
          actionButtonHtml("smart-scan-skip", "Skip for now", "suite-cta secondary") +
          actionButtonHtml("smart-scan-clean", "Clean Junk", "suite-cta"),
      };
    }
    case "quick-clean-running":
      return {
        chip: cleanupChip,
        ring: state.smartScanProgress,
        headline: "Cleaning junk files...",
        detail: "Removing files that are safe to delete.",
        buttons: stopButton(),
      };
    case "quick-clean-done": {
      const reclaimed = Number(member(member(member(state.cleanupLatestRun, "run"), "summary"), "reclaimedBytes"));
      const bytes = Number.isFinite(reclaimed) && reclaimed > 0 ? reclaimed : projectedCleanup(state).bytes;
      return {
        chip: cleanupChip,
        ring: 100,
        headline: `${formatByteSize(bytes)} cleaned`,
        detail: "Space recovered. Continue to the final route-health checks.",
        buttons: actionButtonHtml("smart-scan-next", "Next", "suite-cta"),
      };
    }
    case "stage3":
      return {
        chip: "Step 3/3: Route health review",
        ring: state.smartScanStep3Progress,
        headline: `Reviewing... ${state.smartScanStep3Progress}%`,
        detail: "Checking startup, cleanup, and route-handling recommendations.",
        buttons: stopButton(),
      };
    case "complete":
      return {
        chip: "Scan complete",
        ring: 100,
        headline: smart ? "Smart Scan complete" : `${label} complete`,
        detail: smart
          ? "No malware found, cleanup completed, and route health recommendations were refreshed."
          : "Scan finished successfully. Review security history for logged actions.",
        buttons: actionButtonHtml("smart-scan-finish", "Done", "suite-cta"),
      };
    default:
      return null;
  }
}

export function scanRunnerCardHtml(state: PageState): string {
  if (state.smartScanPhase === "idle" || state.activeScanPreset === null) return "";
  const label = scanPresetLabel(state.activeScanPreset);
  const view = runnerView(state, label, state.activeScanPreset === "smart");
  if (!view) return "";
  const ring = Math.min(100, Math.max(0, Number.isFinite(view.ring) ? view.ring : 0));
  return `<div class="suite-modal-screen">
    <div class="suite-modal-card smart-scan" role="dialog" aria-label="${escapeHtml(label)}">
      <h3>${escapeHtml(label)}</h3>
      <p class="suite-muted">We are running the selected workflow now.</p>
      <span class="suite-stage-chip">${escapeHtml(view.chip)}</span>
      <div class="suite-scan-ring" style="--progress: ${ring}%">
        <div class="suite-scan-core">
          <strong>${escapeHtml(view.headline)}</strong>
          <span>${escapeHtml(view.detail)}</span>
        </div>
      </div>
      <div class="suite-modal-actions">${view.buttons}</div>
    </div>
  </div>`;
}

export function scansPageHtml(state: PageState): string {
  const tabs = scanTabs
    .map(([tab, label]) => actionButtonHtml("scans-tab", label, state.scansTab === tab ? "active" : "", { tab }))
    .join("");
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Scans</h2>
      <p>Run a scan now or manage scheduled review workflows.</p>
    </div>
    <div class="suite-tab-row">${tabs}</div>
    ${tabContentHtml(state)}
    ${scanRunnerCardHtml(state)}
  </section>`;
}
