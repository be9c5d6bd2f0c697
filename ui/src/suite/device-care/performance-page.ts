// The Performance hub, one card per device-care module, and the Startup Manager.
import type { PageState, SuitePage } from "../../contracts/suite";
import { numberOf, recordOf } from "../../frame/json-fields";
import { actionButtonHtml, escapeHtml, formatByteSize, gotoButtonHtml, toggleButtonHtml } from "../helpers";
import { mutedRow } from "../page-parts";
import { appCacheReclaimBytes } from "./app-cache";
import { batteryPolicyOf, latestBatteryExecution } from "./battery-optimizer";
import { batteryActionStatusLabel, batteryModeLabel, fieldWordLabel, percentLabel, riskLevelLabel } from "./labels";
import { memoryPressurePercent, reclaimedOrEstimated, selectedMemoryRun } from "./memory-cleaner";
import { featureCard } from "./parts";

export function batteryLine(state: PageState): string {
  const job = state.batteryOptimizerLatestJob;
  if (job?.dry_run === true) return `Simulation • ${numberOf(job.requested_actions)} action(s) reviewed`;
  if (job) return `${batteryActionStatusLabel(job.status)} • ${numberOf(job.applied_count)} action(s) applied`;
  const execution = latestBatteryExecution(state);
  if (execution)
    return `${riskLevelLabel(execution.risk_level)} risk • ${numberOf(execution.estimated_savings_percent)}% savings`;
  const telemetry = state.batteryOptimizerTelemetry;
  if (telemetry)
    return `${numberOf(telemetry.battery_percent)}% battery • ${batteryModeLabel(batteryPolicyOf(state)?.mode)} mode`;
  return "Live battery data is waiting on this Mac.";
}

export function memoryLine(state: PageState): string {
  const run = selectedMemoryRun(state);
  if (run) return `${fieldWordLabel(run.status)} • ${formatByteSize(reclaimedOrEstimated(run))} reclaim`;
  const snapshot = state.memoryCleanerSnapshot;
  if (snapshot) return `${percentLabel(memoryPressurePercent(snapshot.telemetry))} used • Nominal`;
  return "Live memory data is waiting on this Mac.";
}

/** What File Cleanup and the App Cache Cleaner would free together. */
export const reclaimableBytes = (state: PageState) =>
  state.cleanupRecommendationSummary.projectedReclaimedBytes + appCacheReclaimBytes(state);

const moduleCard = (icon: string, title: string, line: string, page: SuitePage, row: string) =>
  featureCard(icon, title, line, gotoButtonHtml(page, "Open"), mutedRow(row));

export function performanceHubPageHtml(state: PageState): string {
  const batteryPaused = recordOf(batteryPolicyOf(state)).enabled === false;
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Performance</h2>
      <p>Stretch battery life, recover memory, reclaim storage, and review startup impact without leaving the desktop app.</p>
    </div>
    <div class="suite-two-col">
      ${moduleCard(
        "PWR",
        "Battery Optimizer",
        batteryLine(state),
        "performance-battery-optimizer",
        batteryPaused ? "Policy paused" : "Desktop health connected",
      )}
      ${moduleCard(
        "RAM",
        "Memory Cleaner",
        memoryLine(state),
        "performance-memory-cleaner",
        state.memoryCleanerSnapshot?.execution_supported === true ? "Execution bridge ready" : "Analysis only",
      )}
      ${moduleCard(
        "CLN",
        "File Cleanup",
        `${formatByteSize(reclaimableBytes(state))} ready to reclaim.`,
        "performance-file-cleanup",
        `Last run: ${state.cleanupLastRunLabel}`,
      )}
      ${moduleCard(
        "RUN",
        "Startup Manager",
        "Review apps that slow launch and keep only the ones you need.",
        "performance-startup",
        state.startupReady ? "Analysis available" : "Ready to analyze",
      )}
    </div>
  </section>`;
}

const startupHead = (text: string, button = "") =>
  `<div class="suite-page-head${button ? " inline" : ""}">
    <div><h2>Startup Manager</h2><p>${escapeHtml(text)}</p></div>
    ${button}
  </div>`;

const centreCard = (illustration: string, title: string, text: string, extra: string) =>
  `<article class="suite-center-card suite-card">
    <div class="suite-illustration">${escapeHtml(illustration)}</div>
    <h3>${escapeHtml(title)}</h3>
    <p>${escapeHtml(text)}</p>
    ${extra}
  </article>`;

export function startupManagerPageHtml(state: PageState): string {
  if (state.startupAnalyzing)
    return `<section class="suite-page-block">
      ${startupHead("Analyzing startup items...")}
      ${centreCard(
        "ANL",
        "Inspecting launch agents and startup apps",
        "We are ranking launch impact and background cost.",
        '<div class="suite-progress-track"><div class="suite-progress-fill"></div></div>',
      )}
    </section>`;
  if (state.startupReady)
    return `<section class="suite-page-block">
      ${startupHead("Adjust what launches automatically on this Mac.", actionButtonHtml("startup-analyze", "Check again"))}
      <div class="suite-table">
        <div class="suite-table-head"><span>Application</span><span>Launch on startup</span></div>
        <div class="suite-table-row"><span>Notion</span><span>${toggleButtonHtml("startup_notion", state.toggles.startup_notion === true)}</span></div>
      </div>
    </section>`;
  return `<section class="suite-page-block">
    ${startupHead("Analyze apps that launch automatically when your Mac starts.")}
    ${centreCard(
      "GO",
      "Analyze startup apps",
      "Review which apps are worth keeping at login.",
      actionButtonHtml("startup-analyze", "Analyze", "suite-cta"),
    )}
  </section>`;
}
