// Memory Cleaner: the agent's snapshot with the jobs this interface saw merged in, the selected
// run, and a job followed reply by reply (one loop per job) until it leaves "running".
import type { PageState } from "../../contracts/suite";
import type { MemoryCleanerJob, MemoryCleanerMode, MemoryCleanerSnapshot } from "../../contracts/suite/device-care";
import { isRunning, pollJob } from "../../frame/job-poll";
import {
  listOf,
  numberOf,
  recordOf,
  recordOrNull,
  recordsOf,
  textOf,
  textsOf,
  type Json,
} from "../../frame/json-fields";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { formatByteSize, unavailableMessage } from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";

export const memoryJobPolling = { attempts: 120, pauseMs: 1000 };

/** The job being polled; a second loop for the same job is never started. */
export const memoryPolling = { jobId: null as string | null };

/** Used memory as a share of the total, 0 to 100; 0 without telemetry or a total. */
export function memoryPressurePercent(telemetry: unknown): number {
  const sample = recordOf(telemetry);
  const total = numberOf(sample.total_memory_bytes);
  if (total <= 0) return 0;
  return Math.min(100, Math.max(0, (numberOf(sample.used_memory_bytes) / total) * 100));
}

const actionCount = (job: Json) => listOf(job.actions).length;

/** A job as an entry of the recent runs. */
export function toMemoryRun(job: Json): Json {
  return {
    id: job.rampart_run_id || job.job_id,
    mode: job.mode,
    status: job.status,
    target_reclaim_bytes: job.target_reclaim_bytes,
    estimated_reclaim_bytes: job.estimated_reclaim_bytes,
    actual_reclaim_bytes: job.actual_reclaim_bytes,
    pressure_band: job.pressure_band ?? "nominal",
    pressure_before_pct: job.pressure_before_pct ?? 0,
    pressure_after_pct: job.pressure_after_pct ?? null,
    blocked_reasons: listOf(job.blocked_reasons),
    action_count: actionCount(job),
    created_at: job.started_at,
    completed_at: job.completed_at ?? null,
  };
}

export const recentMemoryRuns = (state: PageState) => recordsOf(recordOf(state.memoryCleanerSnapshot).recent_runs);

export const latestMemoryRun = (state: PageState): Json | null => recentMemoryRuns(state)[0] ?? null;

export const selectedMemoryRun = (state: PageState): Json | null =>
  state.memoryCleanerJob ? toMemoryRun(state.memoryCleanerJob) : latestMemoryRun(state);

export function memoryTargetReclaimPercent(state: PageState): number {
  const target = recordOf(recordOf(recordOf(state.memoryCleanerSnapshot).policy).target_reclaim_percent).default;
  return typeof target === "number" && Number.isFinite(target) ? target : 12;
}

export function readyMemoryHookCount(hooks: unknown): number {
  const ready = recordOf(hooks);
  return [ready.trim_working_set, ready.compact_heap, ready.purge_standby_cache].filter((hook) => hook === true).length;
}

/** Bytes a run or job reclaimed, or the estimate while nothing was reported. */
export const reclaimedOrEstimated = (run: Json) => numberOf(run.actual_reclaim_bytes ?? run.estimated_reclaim_bytes);

/** The job at the head of the recent runs, replacing its earlier entry; ten runs kept. */
export function mergeMemoryJob(job: Json): void {
  const snapshot = suiteState.memoryCleanerSnapshot;
  if (!snapshot) return;
  const run = toMemoryRun(job);
  const others = recordsOf(snapshot.recent_runs).filter((entry) => entry.id !== run.id);
  suiteState.memoryCleanerSnapshot = {
    ...snapshot,
    active_job: isRunning(job) ? job : null,
    recent_runs: [run, ...others].slice(0, 10),
  };
}

const firstReason = (job: Json) => textsOf(job.blocked_reasons)[0] ?? "";

function snapshotStatusLine(snapshot: Json): string {
  const active = recordOrNull(snapshot.active_job);
  if (active && isRunning(active)) return `Memory Cleaner is reclaiming memory on ${textOf(snapshot.device_id)}.`;
  if (textOf(snapshot.control_plane_error))
    return "Memory Cleaner recovered local telemetry, but Rampart history or policy is degraded.";
  const latest = recordsOf(snapshot.recent_runs)[0];
  if (latest?.status === "failed")
    return "The latest Memory Cleaner run failed. Review recent actions before retrying.";
  if (latest?.status === "blocked") return firstReason(latest) || "Memory Cleaner execution is blocked on this Mac.";
  if (latest?.status === "succeeded")
    return `Latest reclaim saved ${formatByteSize(reclaimedOrEstimated(latest))} on this Mac.`;
  if (snapshot.execution_supported === true)
    return `Memory Cleaner is ready with ${listOf(recordOf(snapshot.telemetry).processes).length} sampled process(es).`;
  return "Memory Cleaner can analyze this Mac, but no safe execution hook is currently available.";
}

export function applyMemoryCleanerSnapshot(snapshot: MemoryCleanerSnapshot): void {
  suiteState.memoryCleanerSnapshot = snapshot;
  const active = recordOrNull(snapshot.active_job);
  if (active) suiteState.memoryCleanerJob = active;
  else if (isRunning(suiteState.memoryCleanerJob)) suiteState.memoryCleanerJob = null;
  suiteState.memoryCleanerMessage = snapshotStatusLine(snapshot);
}

function jobStatusLine(job: Json): string {
  switch (job.status) {
    case "running":
      return `Memory Cleaner is executing ${actionCount(job)} action(s) on this Mac.`;
    case "simulated":
      return `Memory Cleaner simulated ${actionCount(job)} action(s) and projected ${formatByteSize(numberOf(job.estimated_reclaim_bytes))} reclaimed.`;
    case "blocked":
      return firstReason(job) || "Memory Cleaner execution was blocked by local safeguards.";
    case "succeeded": {
      const actual = numberOf(job.actual_reclaim_bytes);
      return `Memory Cleaner reclaimed ${formatByteSize(actual !== 0 ? actual : numberOf(job.estimated_reclaim_bytes))} on this Mac.`;
    }
    default:
      return textOf(job.error) || "Memory Cleaner could not finish that run. Check device access and try again.";
  }
}

export function applyMemoryCleanerJob(job: MemoryCleanerJob, message?: string): void {
  suiteState.memoryCleanerJob = job;
  mergeMemoryJob(job);
  suiteState.memoryCleanerMessage = message || jobStatusLine(job);
}

const memoryModule: ProtectionModule<MemoryCleanerSnapshot> = {
  busyKey: "memoryCleanerLoading",
  messageKey: "memoryCleanerMessage",
  page: "performance-memory-cleaner",
  unavailable: unavailableMessage("Memory Cleaner"),
  apply: applyMemoryCleanerSnapshot,
};

/** Loads the snapshot; a job it reports running is followed again, without a reload at its end. */
export async function refreshMemoryCleaner(): Promise<boolean> {
  const loaded = await refreshModule(memoryModule, () => suiteMember("loadMemoryCleanerState")());
  const active = recordOrNull(suiteState.memoryCleanerSnapshot?.active_job);
  if (loaded && active && isRunning(active)) void pollMemoryCleanerJob(textOf(active.job_id), false);
  return loaded;
}

export async function pollMemoryCleanerJob(jobId: string, reloadAfterEnd = true): Promise<void> {
  if (memoryPolling.jobId === jobId) return;
  memoryPolling.jobId = jobId;
  try {
    const finished = await pollJob(
      () => suiteMember("loadMemoryCleanerJob")(jobId),
      memoryJobPolling,
      (job) => {
        applyMemoryCleanerJob(job);
        renderSuite();
      },
    );
    if (finished === null) {
      suiteState.memoryCleanerMessage =
        "Memory Cleaner is still running. Refresh this page to recover the latest status.";
      renderSuite();
    } else if (reloadAfterEnd) {
      await refreshMemoryCleaner();
    }
  } catch {
    suiteState.memoryCleanerMessage = "Memory Cleaner job status could not be refreshed for this Mac.";
    renderSuite();
  } finally {
    if (memoryPolling.jobId === jobId) memoryPolling.jobId = null;
  }
}

export const memoryJobRunning = (state: PageState) => isRunning(state.memoryCleanerJob);

const dispatchTexts = {
  dry_run: {
    message: "Memory Cleaner simulation dispatched from this Mac.",
    title: "Memory Cleaner simulated",
    detail: (job: Json) =>
      `Simulation projected ${formatByteSize(numberOf(job.estimated_reclaim_bytes))} reclaimed across ${actionCount(job)} action(s).`,
  },
  execute: {
    message: "Memory Cleaner execution dispatched from this Mac.",
    title: "Memory Cleaner started",
    detail: (job: Json) => `Execution queued ${actionCount(job)} action(s) for local reclaim on this Mac.`,
  },
} as const;

export async function runMemoryCleaner(mode: MemoryCleanerMode): Promise<void> {
  if (suiteState.memoryCleanerLoading || memoryJobRunning(suiteState)) return;
  suiteState.memoryCleanerLoading = true;
  renderSuite();
  try {
    const job = await suiteMember("startMemoryCleanerJob")(mode, memoryTargetReclaimPercent(suiteState));
    const texts = dispatchTexts[mode];
    applyMemoryCleanerJob(job, texts.message);
    const warn = job.status === "blocked" || job.status === "failed";
    logActivity(texts.title, texts.detail(job), warn ? "warn" : "success", "performance-memory-cleaner");
    if (isRunning(job)) void pollMemoryCleanerJob(textOf(job.job_id));
    else await refreshMemoryCleaner();
  } catch {
    suiteState.memoryCleanerMessage =
      "Memory Cleaner could not finish that request. Check device access and try again.";
  }
  suiteState.memoryCleanerLoading = false;
  renderSuite();
}
