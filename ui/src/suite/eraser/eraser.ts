// Secure File Eraser: the loaded policy and runs in the suite's keys, the status line, and the page's
// two requests: a run (simulation or erase) from the typed targets, and a signed report of a run.
import type { PageState } from "../../contracts/suite";
import type {
  SecureFileEraserRun,
  SecureFileEraserRunDetail,
  SecureFileEraserRunRequest,
  SecureFileEraserSnapshot,
} from "../../contracts/suite/eraser";
import { fieldChecked, fieldValue } from "../form-values";
import { logActivity, renderSuite, suiteMember } from "../frame";
import {
  byTextDescending,
  formatByteSize,
  reconnectPendingMessage,
  unavailableMessage,
  uniqueEntries,
} from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { takeTurn } from "../request-turns";
import { suiteState } from "../state";
import { eraseRunStatusLabel } from "./labels";

export const eraserFields = {
  targets: "suite-secure-file-eraser-targets",
  algorithm: "suite-secure-file-eraser-algorithm",
  passes: "suite-secure-file-eraser-passes",
  reportFormat: "suite-secure-file-eraser-report-format",
  includeMetadata: "suite-secure-file-eraser-include-metadata",
  approvalReason: "suite-secure-file-eraser-approval-reason",
} as const;

export const defaultPassesLimit = 7;

/** The run the page speaks of: the latest run with its items, else the newest listed. */
export function shownEraserRun(state: PageState): SecureFileEraserRunDetail | SecureFileEraserRun | null {
  return state.secureFileEraserLatestRun ?? state.secureFileEraserRuns[0] ?? null;
}

export const hasFailures = (run: SecureFileEraserRun) => run.status === "failed" || run.summary.failureCount !== 0;

function eraserStatusLine(state: PageState): string {
  if (!state.secureFileEraserPolicy) return reconnectPendingMessage("Secure File Eraser");
  const run = shownEraserRun(state);
  if (!run) return "Secure File Eraser is ready for the next simulation or erase request.";
  const { summary } = run;
  if (run.status === "blocked") return "The latest secure erase run is waiting for elevated approval.";
  if (hasFailures(run))
    return "The latest secure erase run completed with failures. Review target-level errors before retrying.";
  if (run.mode === "dry_run")
    return `Latest simulation reviewed ${summary.totalTargets} target(s) and flagged ${summary.actionableItems} erase candidate(s).`;
  if (summary.erasedBytes > 0)
    return `Latest secure erase overwrote ${formatByteSize(summary.erasedBytes)} across ${summary.actionableItems} target(s).`;
  return `Latest secure erase run is ${eraseRunStatusLabel(run.status).toLowerCase()}.`;
}

export function applySecureFileEraserSnapshot(snapshot: SecureFileEraserSnapshot, message?: string): void {
  suiteState.secureFileEraserPolicy = snapshot.policy;
  suiteState.secureFileEraserRuns = byTextDescending(snapshot.runs, (run) => run.createdAt);
  // A load that finds no run keeps showing the run and report the page had.
  if (snapshot.latestRun) suiteState.secureFileEraserLatestRun = snapshot.latestRun;
  if (snapshot.latestReport) suiteState.secureFileEraserLatestReport = snapshot.latestReport;
  suiteState.secureFileEraserMessage = message || eraserStatusLine(suiteState);
}

const eraserModule: ProtectionModule<SecureFileEraserSnapshot> = {
  busyKey: "secureFileEraserLoading",
  messageKey: "secureFileEraserMessage",
  page: "secure-file-eraser",
  unavailable: unavailableMessage("Secure File Eraser"),
  apply: applySecureFileEraserSnapshot,
};

export const refreshSecureFileEraser = (message?: string) =>
  refreshModule(eraserModule, () => suiteMember("loadSecureFileEraserState")(), message);

/** Lines of the targets field, trimmed, blank ones dropped, each path once whatever its case. */
export const parseEraseTargets = (text: string) => uniqueEntries(text, /[\r\n]+/);

/** The passes field as the run sends it: a whole number within what the policy allows. */
export function requestedPasses(field: string, highAssurance: boolean, policyMaxPasses: number | null): number {
  const typed = Number(field);
  if (Number.isNaN(typed)) return highAssurance ? 3 : 1;
  const limit = Math.max(1, policyMaxPasses ?? defaultPassesLimit);
  return Math.min(limit, Math.max(1, Math.floor(typed)));
}

function say(message: string): void {
  suiteState.secureFileEraserMessage = message;
  renderSuite();
}

const reportFormatField = () => (fieldValue(eraserFields.reportFormat) === "csv" ? "csv" : "json");

export async function startSecureFileEraserRun(mode: "dry_run" | "erase"): Promise<void> {
  if (suiteState.secureFileEraserRunning) return;
  const targets = parseEraseTargets(fieldValue(eraserFields.targets) ?? "");
  // A relative path names nothing certain, so at least one absolute path must be given.
  if (!targets.some((target) => target.startsWith("/")))
    return say("Add at least one absolute file or directory path before dispatching Secure File Eraser.");
  if (
    mode === "erase" &&
    !window.confirm("This will permanently overwrite and delete the selected targets on this Mac. Continue?")
  )
    return say("Secure erase was cancelled before execution.");
  const highAssurance = fieldValue(eraserFields.algorithm) === "high_assurance";
  const format = fieldValue(eraserFields.reportFormat);
  const approvalReason = (fieldValue(eraserFields.approvalReason) ?? "").trim();
  const request: SecureFileEraserRunRequest = {
    targets,
    mode,
    algorithm: highAssurance ? "high_assurance" : "balanced",
    passes: requestedPasses(
      fieldValue(eraserFields.passes) ?? "",
      highAssurance,
      suiteState.secureFileEraserPolicy?.maxPasses ?? null,
    ),
    approvalReason: approvalReason || undefined,
    reportFormat: format === "csv" || format === "json" ? format : undefined,
    includeMetadata: fieldChecked(eraserFields.includeMetadata),
  };
  suiteState.secureFileEraserRunning = true;
  renderSuite();
  // The run's outcome stands against a refresh asked before it that answers after it.
  const turn = takeTurn(eraserModule.busyKey);
  try {
    const outcome = await suiteMember("runSecureFileEraser")(request);
    turn.claim(true);
    applySecureFileEraserSnapshot(outcome.snapshot, outcome.activityDetail);
    if (outcome.report) suiteState.secureFileEraserLatestReport = outcome.report;
    logActivity(
      outcome.activityTitle,
      outcome.activityDetail,
      outcome.tone ?? (mode === "dry_run" ? "info" : "success"),
      "secure-file-eraser",
    );
  } catch {
    turn.claim(true);
    suiteState.secureFileEraserMessage =
      "Secure File Eraser could not complete that request. Check device access and approvals, then try again.";
  }
  suiteState.secureFileEraserRunning = false;
  renderSuite();
}

export async function generateSecureFileEraserReport(runId?: string): Promise<void> {
  const id = runId?.trim() || shownEraserRun(suiteState)?.id || "";
  if (!id) return say("Secure File Eraser needs at least one completed run before it can generate a signed report.");
  suiteState.secureFileEraserLoading = true;
  renderSuite();
  try {
    const format = reportFormatField();
    const report = await suiteMember("buildSecureFileEraserReport")(id, {
      format,
      includeMetadata: fieldChecked(eraserFields.includeMetadata),
    });
    const shown = format.toUpperCase();
    suiteState.secureFileEraserLatestReport = report;
    suiteState.secureFileEraserMessage = `Signed ${shown} report generated for secure erase run ${id}.`;
    logActivity(
      "Secure erase report generated",
      `Signed ${shown} evidence package is ready for run ${id}.`,
      "success",
      "secure-file-eraser",
    );
  } catch {
    suiteState.secureFileEraserMessage = "Secure erase report generation failed. Check permissions and try again.";
  }
  suiteState.secureFileEraserLoading = false;
  renderSuite();
}
