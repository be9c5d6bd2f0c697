// File Cleanup: the storage cleanup snapshot in the suite's keys, the scan (a simulation run) and
// the cleanup run with its size confirmation; the Smart Scan's clean step runs the same cleanup.
import type { CleanupSnapshot, FileCleanupOptions, StorageCleanupOutcome } from "../../contracts/suite/device-care";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { dateLabel, formatByteSize, unavailableMessage } from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { emptyCleanupSummary, suiteState } from "../state";

export function applyCleanupSnapshot(snapshot: CleanupSnapshot, message?: string): void {
  suiteState.cleanupDeviceId = snapshot.deviceId;
  suiteState.cleanupPolicy = snapshot.policy;
  suiteState.cleanupRecommendations = Array.isArray(snapshot.recommendations) ? snapshot.recommendations : [];
  suiteState.cleanupRecommendationSummary = { ...emptyCleanupSummary(), ...snapshot.summary };
  suiteState.cleanupRuns = Array.isArray(snapshot.runs) ? snapshot.runs : [];
  const latest = snapshot.latestRun ?? null;
  suiteState.cleanupLatestRun = latest;
  suiteState.cleanupLastRunLabel = latest
    ? dateLabel(latest.run.completedAt ?? latest.run.startedAt)
    : "No cleanup history yet";
  suiteState.cleanupMessage = message || cleanupStatusLine();
}

function cleanupStatusLine(): string {
  if (suiteState.cleanupLatestRun?.run.status === "failed")
    return "The latest cleanup run failed. Review the execution results before retrying.";
  if (suiteState.cleanupRecommendations.length > 0)
    return `${suiteState.cleanupRecommendationSummary.totalCandidates} cleanup target(s) are ready on this Mac.`;
  return "No junk files currently meet the active cleanup policy.";
}

const storageCleanupModule: ProtectionModule<CleanupSnapshot> = {
  busyKey: "cleanupLoading",
  messageKey: "cleanupMessage",
  page: "performance-file-cleanup",
  unavailable: unavailableMessage("File Cleanup"),
  apply: applyCleanupSnapshot,
};

export const refreshStorageCleanup = () =>
  refreshModule(storageCleanupModule, () => suiteMember("loadStorageCleanupState")());

function applyOutcome(outcome: StorageCleanupOutcome, defaultTone: "info" | "success"): void {
  applyCleanupSnapshot(outcome.snapshot, outcome.activityDetail);
  logActivity(outcome.activityTitle, outcome.activityDetail, outcome.tone || defaultTone, "performance-file-cleanup");
}

export async function scanStorageCleanup(): Promise<void> {
  if (suiteState.cleanupLoading || suiteState.cleanupRunning) return;
  suiteState.cleanupLoading = true;
  renderSuite();
  try {
    applyOutcome(await suiteMember("runStorageCleanup")("dry_run"), "info");
  } catch {
    suiteState.cleanupMessage = "File Cleanup could not finish that scan. Check your connection and try again.";
  }
  suiteState.cleanupLoading = false;
  renderSuite();
}

/** Asks before a cleanup whose projected reclaim reaches the policy's approval threshold. */
export function confirmCleanupSize(): boolean {
  const threshold = suiteState.cleanupPolicy?.safeguards.approvalThresholdBytes ?? null;
  const projected = suiteState.cleanupRecommendationSummary.projectedReclaimedBytes;
  if (threshold === null || projected < threshold) return true;
  return window.confirm(`This cleanup can remove ${formatByteSize(projected)}. Continue?`);
}

/** One cleanup pass; true when a cleanup run finished. Never rejects. */
export async function runFileCleanup({
  skipReload = false,
  skipConfirm = false,
}: FileCleanupOptions = {}): Promise<boolean> {
  if (suiteState.cleanupRunning) return false;
  if (!skipReload && suiteState.cleanupRecommendations.length === 0 && !suiteState.cleanupLoading)
    await refreshStorageCleanup();
  if (suiteState.cleanupRecommendations.length === 0) {
    suiteState.cleanupMessage = "No actionable cleanup targets are available on this Mac.";
    renderSuite();
    return false;
  }
  if (!skipConfirm && !confirmCleanupSize()) {
    suiteState.cleanupMessage = "Cleanup was cancelled before execution.";
    renderSuite();
    return false;
  }
  suiteState.cleanupRunning = true;
  renderSuite();
  let finished = false;
  try {
    applyOutcome(await suiteMember("runStorageCleanup")("cleanup"), "success");
    finished = true;
  } catch {
    suiteState.cleanupMessage = "File Cleanup could not finish that run. Check your connection and try again.";
  }
  suiteState.cleanupRunning = false;
  renderSuite();
  return finished;
}
