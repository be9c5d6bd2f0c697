// Storage cleanup: the agent's policy, recommendations and runs shaped for the File Cleanup page,
// and a cleanup pass (create a run, execute what the agent dispatched as one job, report each
// item's outcome back to the run, reload).
import type {
  CleanupCategoryBucket,
  CleanupPolicy,
  CleanupRecommendation,
  CleanupRun,
  CleanupRunDetail,
  CleanupRunItem,
  CleanupSnapshot,
  DeviceCareSuiteMembers,
  StorageCleanupOutcome,
} from "../contracts/suite/device-care";
import { desktopDeviceId } from "../dashboard/account";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { waitForJob } from "../frame/job-poll";
import { listOf, numberOf, recordOf, recordsOf, textOf, textsOf, type Json } from "../frame/json-fields";
import { frameState } from "../frame/state";
import { formatBytes } from "../frame/text";

type CleanupMode = "dry_run" | "cleanup";

const dayMs = 86_400_000;
const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);

/** Whole days since `time`, never below 0; null for a missing or unreadable time. */
export function cleanupAgeDays(time: unknown, now = Date.now()): number | null {
  const at = typeof time === "string" ? Date.parse(time) : Number.NaN;
  if (Number.isNaN(at)) return null;
  return Math.max(0, Math.floor((now - at) / dayMs));
}

/** The source app, else the last segment of the path (trailing slashes ignored), else null. */
export function cleanupDisplayName(path: unknown, sourceApp: unknown): string | null {
  const app = textOf(sourceApp).trim();
  if (app) return app;
  const trimmed = textOf(path).trim().replace(/\/+$/, "");
  return trimmed ? (trimmed.split("/").at(-1) ?? null) : null;
}

const largestFirst = (buckets: CleanupCategoryBucket[]) => buckets.sort((left, right) => right.bytes - left.bytes);

/** The reply's own category summary when it has one, else the items counted by category. */
export function cleanupCategoryBuckets(reply: unknown): CleanupCategoryBucket[] {
  const given = recordsOf(recordOf(recordOf(reply).summary).categories);
  if (given.length > 0)
    return largestFirst(
      given.map((entry) => ({
        category: textOf(entry.category),
        count: numberOf(entry.count),
        bytes: numberOf(entry.bytes),
      })),
    );
  const byCategory = new Map<string, CleanupCategoryBucket>();
  for (const item of recordsOf(recordOf(reply).items)) {
    const category = textOf(item.category);
    const bucket = byCategory.get(category) ?? { category, count: 0, bytes: 0 };
    bucket.count += 1;
    bucket.bytes += Math.max(0, numberOf(item.size_bytes));
    byCategory.set(category, bucket);
  }
  return largestFirst([...byCategory.values()]);
}

/** The three outcomes the agent accepts; anything else is reported as a failure. */
export function normalizeCleanupResultStatus(status: unknown): "deleted" | "skipped" | "failed" {
  const normalized = textOf(status).trim().toLowerCase();
  return normalized === "deleted" || normalized === "skipped" ? normalized : "failed";
}

function toCleanupPolicy(reply: unknown): CleanupPolicy | null {
  const policy = recordOf(reply).policy;
  if (typeof policy !== "object" || policy === null || Array.isArray(policy)) return null;
  const read = policy as Json;
  const stale = recordOf(read.stale_threshold_days);
  const safeguards = recordOf(read.safeguards);
  const version = read.version ?? recordOf(reply).version;
  return {
    enabled: true,
    version: typeof version === "string" || typeof version === "number" ? String(version) : "",
    maxCandidates: numberOf(read.max_candidates),
    minActionableBytes: numberOf(read.min_actionable_bytes),
    staleThresholdDays: {
      temp: numberOf(stale.temp),
      log: numberOf(stale.log),
      cache: numberOf(stale.cache),
      junk: numberOf(stale.junk),
    },
    safeguards: {
      protectedPathPrefixes: textsOf(safeguards.protected_path_prefixes),
      highRiskPathFragments: textsOf(safeguards.high_risk_path_fragments),
      maxDeleteBytesPerRun: numberOf(safeguards.max_delete_bytes_per_run),
      approvalThresholdBytes:
        typeof safeguards.approval_threshold_bytes === "number" && Number.isFinite(safeguards.approval_threshold_bytes)
          ? safeguards.approval_threshold_bytes
          : null,
    },
  };
}

function toCleanupRecommendation(item: Json): CleanupRecommendation {
  const metadata = recordOf(item.metadata);
  const path = textOf(item.path);
  const category = textOf(item.category);
  const sourceApp = textOrNull(item.source_app);
  return {
    itemId: textOf(item.item_id),
    path,
    category,
    sizeBytes: numberOf(item.size_bytes),
    lastAccessedAt: textOrNull(item.last_accessed_at),
    sourceApp,
    metadata: {
      ...metadata,
      source: typeof metadata.scope === "string" ? metadata.scope : category,
      reason: "Ready to delete under the current storage cleanup policy.",
      age_days: cleanupAgeDays(item.last_accessed_at),
      duplicate_group: item.duplicate_group ?? null,
      in_use: item.in_use === true,
      pinned: item.pinned === true,
      source_app: sourceApp,
      display_name: cleanupDisplayName(path, sourceApp),
    },
  };
}

function toCleanupRun(entry: unknown): CleanupRun {
  const run = recordOf(entry);
  const summary = recordOf(run.summary);
  return {
    id: textOf(run.id),
    deviceId: textOf(run.device_id),
    triggerSource: textOf(run.trigger_source),
    dryRun: run.dry_run === true,
    status: textOf(run.status),
    requiresApproval: run.requires_approval === true,
    summary: {
      totalCandidates: numberOf(summary.total_candidates),
      actionableItems: numberOf(summary.actionable_items),
      reviewItems: numberOf(summary.review_items),
      skippedItems: numberOf(summary.skipped_items),
      projectedReclaimedBytes: numberOf(summary.projected_reclaimed_bytes),
      reclaimedBytes: numberOf(summary.reclaimed_bytes),
      failedItems: numberOf(summary.failed_items),
    },
    startedAt: textOrNull(run.started_at),
    completedAt: textOrNull(run.completed_at),
    createdAt: textOrNull(run.created_at),
    updatedAt: textOrNull(run.updated_at),
  };
}

function toCleanupRunItem(item: Json): CleanupRunItem {
  const displayName = recordOf(item.metadata).display_name;
  const projected = numberOf(item.projected_reclaimed_bytes);
  return {
    id: textOf(item.id),
    path: textOf(item.path),
    category: textOf(item.category),
    decision: textOf(item.decision),
    reason: textOf(item.reason) || textOf(item.error_message) || "Processed by the local cleanup engine.",
    projectedReclaimedBytes: projected > 0 ? projected : numberOf(item.size_bytes),
    executionStatus: textOf(item.execution_status),
    reclaimedBytes: numberOf(item.reclaimed_bytes),
    errorMessage: textOf(item.error_message),
    lastAccessedAt: textOrNull(item.last_accessed_at),
    sourceApp: textOf(item.source_app) || (typeof displayName === "string" ? displayName : null),
  };
}

/** Newest first by the creation time as written; runs of equal times keep the agent's order. */
const newestFirst = (runs: CleanupRun[]) =>
  runs.sort((left, right) => {
    const [a, b] = [left.createdAt ?? "", right.createdAt ?? ""];
    return a === b ? 0 : a < b ? 1 : -1;
  });

async function loadRunDetail(runId: string, runs: CleanupRun[]): Promise<CleanupRunDetail | null> {
  try {
    const reply = recordOf(await invokeCommand("agent_storage_cleanup_run", { runId }));
    return { run: toCleanupRun(reply.run), items: recordsOf(reply.items).map(toCleanupRunItem) };
  } catch {
    // The list still names the newest run, so the page can show it without its items.
    return runs[0] ? { run: runs[0], items: [] } : null;
  }
}

async function loadStorageCleanupSnapshot(runId?: string): Promise<CleanupSnapshot> {
  const [policyReply, recommendationsReply, runsReply] = await Promise.all([
    invokeCommand("agent_storage_cleanup_policy"),
    invokeCommand("agent_storage_cleanup_recommendations", { limit: 200 }),
    invokeCommand("agent_storage_cleanup_runs", { status: null, limit: 12 }),
  ]);
  const runs = newestFirst(recordsOf(recordOf(runsReply).runs).map(toCleanupRun));
  const latestId = runId || runs[0]?.id;
  const latestRun = latestId ? await loadRunDetail(latestId, runs) : null;
  const summary = recordOf(recordOf(recommendationsReply).summary);
  const projected = numberOf(summary.projected_reclaimed_bytes);
  return {
    deviceId: latestRun?.run.deviceId || runs[0]?.deviceId || desktopDeviceId(),
    policy: toCleanupPolicy(policyReply),
    recommendations: recordsOf(recordOf(recommendationsReply).items).map(toCleanupRecommendation),
    summary: {
      totalCandidates: numberOf(summary.total_candidates),
      projectedReclaimedBytes: projected,
      categories: cleanupCategoryBuckets(recommendationsReply),
      bytesIdentified: projected,
    },
    runs,
    latestRun,
  };
}

/** What the agent needs to know of each recommendation to plan a run over it. */
export function toCleanupCandidates(recommendations: CleanupRecommendation[], appVersion: string): Json[] {
  return recommendations.map((recommendation) => ({
    path: recommendation.path,
    category: recommendation.category,
    size_bytes: recommendation.sizeBytes,
    last_accessed_at: recommendation.lastAccessedAt,
    duplicate_group: textOrNull(recommendation.metadata.duplicate_group),
    in_use: recommendation.metadata.in_use === true,
    pinned: recommendation.metadata.pinned === true,
    source_app: recommendation.sourceApp,
    metadata: { ...recommendation.metadata, source: "desktop_suite", app_version: appVersion },
  }));
}

function lastEntryFor(entries: Json[], itemId: unknown): Json | undefined {
  for (let index = entries.length - 1; index >= 0; index--)
    if (entries[index]!.item_id === itemId) return entries[index];
  return undefined;
}

/** One result per execution item, in their order; an item the job did not report counts as failed. */
export function buildCleanupResults(executionItems: unknown[], job: unknown): Json[] {
  const finished = recordOf(job);
  const results = recordsOf(finished.results);
  const failures = recordsOf(finished.failures);
  return executionItems.map((item) => {
    const itemId = recordOf(item).item_id;
    const result = lastEntryFor(results, itemId);
    if (result)
      return {
        item_id: itemId,
        status: normalizeCleanupResultStatus(result.status),
        reclaimed_bytes: numberOf(result.reclaimed_bytes),
        error_code: result.error_code ?? null,
        error_message: result.error_message ?? null,
      };
    const reason = textOf(lastEntryFor(failures, itemId)?.reason);
    const status = textOf(finished.status).replace(/[_-]+/g, " ");
    return {
      item_id: itemId,
      status: "failed",
      reclaimed_bytes: 0,
      error_code: "local_agent_storage_cleanup_failed",
      error_message: reason || `Storage cleanup job ${status} before a result was recorded.`,
    };
  });
}

export const storageCleanupJobPolling = { attempts: 180, pauseMs: 1000 };

const waitForStorageCleanupJob = (jobId: string) =>
  waitForJob(
    () => invokeCommand("agent_storage_cleanup_job", { jobId }),
    storageCleanupJobPolling,
    "Storage cleanup job timed out.",
  );

/** Executes what the agent dispatched for the run and reports every item's outcome to it. */
async function executeDispatchedItems(runId: string, execution: Json): Promise<void> {
  const token = textOf(execution.dispatch_token);
  const items = listOf(execution.items);
  if (!token || items.length === 0) return;
  const started = await invokeCommand("agent_storage_cleanup_start_job", {
    request: { run_id: runId, dry_run: false, items },
  });
  const job = await waitForStorageCleanupJob(textOf(recordOf(started).job_id));
  await invokeCommand("agent_storage_cleanup_submit_results", {
    runId,
    request: { dispatch_token: token, completed: true, items: buildCleanupResults(items, job) },
  });
}

function outcomeOf(mode: CleanupMode, snapshot: CleanupSnapshot, runId: string): StorageCleanupOutcome {
  if (mode === "dry_run") {
    const { totalCandidates, projectedReclaimedBytes } = snapshot.summary;
    return totalCandidates > 0
      ? {
          snapshot,
          activityTitle: "Cleanup scan completed",
          activityDetail: `File Cleanup found ${totalCandidates} safe target(s) worth ${formatBytes(projectedReclaimedBytes)} on this Mac.`,
          tone: "success",
        }
      : nothingToRemove(snapshot);
  }
  const run = snapshot.runs.find((entry) => entry.id === runId) ?? snapshot.latestRun?.run;
  const reclaimed = run?.summary.reclaimedBytes ?? 0;
  const failed = run?.summary.failedItems ?? 0;
  if (failed > 0)
    return {
      snapshot,
      activityTitle: "Cleanup completed with issues",
      activityDetail: `File Cleanup reclaimed ${formatBytes(reclaimed)} and ${failed} target(s) still need review.`,
      tone: "warn",
    };
  if (reclaimed > 0)
    return {
      snapshot,
      activityTitle: "Cleanup completed",
      activityDetail: `File Cleanup reclaimed ${formatBytes(reclaimed)} on this Mac.`,
      tone: "success",
    };
  return {
    snapshot,
    activityTitle: "Cleanup review finished",
    activityDetail: "File Cleanup finished without reclaiming any additional storage.",
    tone: "info",
  };
}

const nothingToRemove = (snapshot: CleanupSnapshot): StorageCleanupOutcome => ({
  snapshot,
  activityTitle: "Cleanup scan finished",
  activityDetail: "File Cleanup did not find anything safe to remove on this Mac.",
  tone: "info",
});

async function performStorageCleanup(mode: CleanupMode = "cleanup"): Promise<StorageCleanupOutcome> {
  const loaded = await loadStorageCleanupSnapshot();
  if (mode === "dry_run" && loaded.summary.bytesIdentified === 0) return nothingToRemove(loaded);
  if (mode === "cleanup" && loaded.recommendations.length === 0)
    return {
      snapshot: loaded,
      activityTitle: "Cleanup review finished",
      activityDetail: "File Cleanup did not find anything safe to delete on this Mac.",
      tone: "info",
    };
  const created = recordOf(
    await invokeCommand("agent_storage_cleanup_create_run", {
      request: {
        device_id: desktopDeviceId(),
        dry_run: mode === "dry_run",
        trigger_source: "manual",
        candidates: toCleanupCandidates(loaded.recommendations, frameState.currentAppVersion),
      },
    }),
  );
  const runId = textOf(recordOf(created.run).id);
  if (mode === "cleanup") await executeDispatchedItems(runId, recordOf(created.execution));
  return outcomeOf(mode, await loadStorageCleanupSnapshot(runId), runId);
}

provideSuiteApi({
  loadStorageCleanupState: () => loadStorageCleanupSnapshot(),
  runStorageCleanup: (mode?: CleanupMode) => performStorageCleanup(mode === "dry_run" ? "dry_run" : "cleanup"),
} satisfies Partial<DeviceCareSuiteMembers>);
