// App Cache Cleaner: the inventory, plan and history in the suite's keys, the simulation and the
// confirmed cleanup.
import type { PageState } from "../../contracts/suite";
import type { AppCacheState } from "../../contracts/suite/device-care";
import { listOf, numberOf, recordOf, recordsOf } from "../../frame/json-fields";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { formatByteSize, unavailableMessage } from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";

export const inventoryEntriesOf = (state: PageState) => recordsOf(recordOf(state.appCacheInventory).entries);

export const discoveredCacheCount = (state: PageState) =>
  numberOf(recordOf(recordOf(state.appCacheInventory).summary).total_entries);

/** The bytes a cleanup would free: the plan's estimate, else the inventory's total, else 0. */
export function appCacheReclaimBytes(state: PageState): number {
  const estimate = recordOf(recordOf(state.appCachePlan).summary).estimated_reclaimable_bytes;
  if (typeof estimate === "number") return numberOf(estimate);
  return numberOf(recordOf(recordOf(state.appCacheInventory).summary).total_bytes);
}

export function applyAppCacheState(loaded: AppCacheState, message?: string): void {
  suiteState.appCachePolicy = loaded.policy;
  suiteState.appCacheInventory = loaded.inventory;
  suiteState.appCachePlan = loaded.plan;
  suiteState.appCacheExecutions = listOf(loaded.executions);
  suiteState.appCacheLastJob = loaded.lastJob ?? null;
  suiteState.appCacheMessage =
    message ||
    (inventoryEntriesOf(suiteState).length > 0
      ? "Eligible app caches were discovered on this Mac. Run a simulation to review deletions."
      : "No app cache entries currently meet the active policy thresholds.");
}

const appCacheModule: ProtectionModule<AppCacheState> = {
  busyKey: "appCacheLoading",
  messageKey: "appCacheMessage",
  page: "performance-file-cleanup",
  unavailable: unavailableMessage("App Cache Cleaner"),
  apply: applyAppCacheState,
};

export const refreshAppCacheCleaner = () =>
  refreshModule(appCacheModule, () => suiteMember("loadAppCacheCleanerState")());

const runTexts = {
  dry_run: {
    member: "runAppCacheCleanerDryRun",
    message: "App Cache Cleaner simulation updated the current desktop plan.",
    title: "App cache simulation updated",
    detail: "A fresh app cache deletion plan was staged for review.",
    tone: "info",
    failure: "App Cache Cleaner could not finish that simulation. Check your connection and try again.",
  },
  cleanup: {
    member: "executeAppCacheCleaner",
    message: "App Cache Cleaner removed stale app caches on this Mac.",
    title: "App cache cleanup completed",
    detail: "Desktop app cache cleanup finished and synced execution results.",
    tone: "success",
    failure: "App Cache Cleaner could not finish that run. Check your connection and try again.",
  },
} as const;

export async function runAppCacheCleaner(mode: "dry_run" | "cleanup"): Promise<void> {
  if (suiteState.appCacheRunning) return;
  if (suiteState.appCacheInventory === null && !suiteState.appCacheLoading) await refreshAppCacheCleaner();
  if (inventoryEntriesOf(suiteState).length === 0) {
    suiteState.appCacheMessage = "No app cache candidates are available on this Mac.";
    renderSuite();
    return;
  }
  if (
    mode === "cleanup" &&
    !window.confirm(
      `This app cache cleanup can remove ${formatByteSize(appCacheReclaimBytes(suiteState))} from stale caches. Continue?`,
    )
  ) {
    suiteState.appCacheMessage = "App Cache Cleaner was cancelled before execution.";
    renderSuite();
    return;
  }
  const texts = runTexts[mode];
  suiteState.appCacheRunning = true;
  renderSuite();
  try {
    const loaded = await suiteMember(texts.member)();
    // A job that ended failed removed nothing; its results stay on the page, the success does not.
    if (loaded.lastJob?.status === "failed") {
      applyAppCacheState(loaded, texts.failure);
    } else {
      applyAppCacheState(loaded, texts.message);
      logActivity(texts.title, texts.detail, texts.tone, "performance-file-cleanup");
    }
  } catch {
    suiteState.appCacheMessage = texts.failure;
  }
  suiteState.appCacheRunning = false;
  renderSuite();
}
