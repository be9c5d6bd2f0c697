// The App Cache Cleaner cards of the File Cleanup page.
import type { PageState } from "../../contracts/suite";
import { listOf, numberOf, recordOf, recordOrNull, recordsOf, textOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, deviceDisplayName, formatByteSize } from "../helpers";
import { emptyCard, listRow, mutedRow } from "../page-parts";
import { appCacheReclaimBytes, discoveredCacheCount, inventoryEntriesOf } from "./app-cache";
import { appCacheEntryLabel, appCachePathLabel, appCacheRiskLabel, wordLabel } from "./labels";
import { featureCard, figureListCard, rowFigure, rowsOr } from "./parts";

const refreshLabel = (state: PageState) => (state.appCacheLoading ? "Refreshing..." : "Refresh");

export function appCacheCard(state: PageState): string {
  const busy = state.appCacheLoading || state.appCacheRunning;
  const idle = busy || inventoryEntriesOf(state).length === 0;
  const endpoint =
    textOf(recordOf(state.appCacheInventory).endpoint_id) || textOf(state.appCacheExecutions[0]?.endpoint_id);
  return featureCard(
    "APP",
    state.appCacheRunning ? "App Cache Cleaner running" : "App Cache Cleaner",
    state.appCacheMessage,
    actionButtonHtml("app-cache-refresh", refreshLabel(state), "suite-mini-btn", {}, busy || state.cleanupLoading) +
      actionButtonHtml(
        "app-cache-plan",
        state.appCacheRunning ? "Working..." : "Simulation",
        "suite-mini-btn",
        {},
        idle,
      ) +
      actionButtonHtml(
        "app-cache-run",
        state.appCacheRunning ? "Running..." : "Clean app caches",
        "suite-cta",
        {},
        idle,
      ),
    mutedRow(`Discovered caches: ${discoveredCacheCount(state)} • Device: ${deviceDisplayName(endpoint)}`),
  );
}

const planActionRow = (action: Json) =>
  listRow(
    appCacheEntryLabel(action.app_id, action.cache_type),
    [
      `${appCachePathLabel(action.metadata, action.path_hash)} • ${appCacheRiskLabel(action.risk_level)} • ${wordLabel(action.decision)}`,
    ],
    rowFigure(formatByteSize(action.size_bytes)),
  );

const inventoryEntryRow = (entry: Json) =>
  listRow(
    appCacheEntryLabel(entry.app_id, entry.cache_type),
    [`${appCachePathLabel(entry.metadata, entry.path_hash)} • ${dateLabel(entry.last_accessed_at)}`],
    rowFigure(formatByteSize(entry.size_bytes)),
  );

export function appCachePlanCard(state: PageState): string {
  const plan = state.appCachePlan;
  const actions = recordsOf(plan?.actions);
  const rows = plan
    ? actions.slice(0, 5).map(planActionRow).join("")
    : inventoryEntriesOf(state).slice(0, 5).map(inventoryEntryRow).join("");
  return figureListCard(
    plan ? "App Cache simulation plan" : "Discovered app caches",
    plan
      ? `${listOf(plan.actions).length} staged action(s)`
      : `${discoveredCacheCount(state)} cache location(s) discovered on this Mac`,
    formatByteSize(appCacheReclaimBytes(state)),
    rows ||
      emptyCard(
        "APP",
        "No app cache actions yet",
        "Run a simulation to stage app cache deletions from the latest desktop inventory.",
      ),
  );
}

function freedBytesShown(state: PageState): number {
  const fromJob = state.appCacheLastJob?.freed_bytes;
  return typeof fromJob === "number" ? numberOf(fromJob) : numberOf(state.appCacheExecutions[0]?.freed_bytes);
}

export function appCacheHistoryCard(state: PageState): string {
  const job = state.appCacheLastJob;
  const planActions = recordsOf(state.appCachePlan?.actions);
  const resultRow = (result: Json) => {
    const action = planActions.find((entry) => entry.id === result.action_id);
    return listRow(
      action ? appCacheEntryLabel(action.app_id, action.cache_type) : wordLabel(result.action_id),
      [
        `${wordLabel(result.status)} • ${textOf(result.error_message) || "Desktop execution result synced successfully."}`,
      ],
      rowFigure(formatByteSize(result.freed_bytes)),
    );
  };
  const executionRow = (execution: Json) =>
    listRow(
      `${numberOf(execution.deleted_count)} deleted • ${numberOf(execution.failed_count)} failed`,
      [
        `${dateLabel(execution.completed_at ?? execution.started_at)} • device ${deviceDisplayName(execution.endpoint_id)}`,
      ],
      rowFigure(formatByteSize(execution.freed_bytes)),
    );
  const results = recordsOf(job?.results);
  const body =
    results.length > 0
      ? results.slice(0, 5).map(resultRow).join("")
      : rowsOr(
          recordsOf(state.appCacheExecutions).slice(0, 4),
          executionRow,
          emptyCard(
            "RUN",
            "No app cache runs yet",
            "The first desktop app cache execution will populate run history here.",
          ),
        );
  return figureListCard(
    job ? "Latest app cache execution" : "App cache execution history",
    job ? wordLabel(job.status) : "No app cache execution history has been reported yet.",
    formatByteSize(freedBytesShown(state)),
    body,
  );
}

export function appCachePolicyCard(state: PageState): string {
  const policy = recordOrNull(recordOf(state.appCachePolicy).policy);
  const row = (title: string, text: string, end = "") => listRow(title, [text], end);
  const maxPerRun = formatByteSize(policy?.max_delete_bytes_per_run);
  return `<article class="suite-card suite-card-list">
    ${row(
      "App Cache Cleaner policy",
      "Desktop discovery inventories app caches, then stages safe deletions for review.",
      actionButtonHtml(
        "app-cache-refresh",
        refreshLabel(state),
        "suite-mini-btn",
        {},
        state.appCacheLoading || state.appCacheRunning,
      ),
    )}
    ${row(
      "Minimum stale age",
      policy
        ? `${numberOf(policy.min_stale_age_hours)}h stale • ${formatByteSize(policy.min_size_bytes)} minimum size`
        : "Waiting for app cache policy sync.",
    )}
    ${row(
      "Execution safeguards",
      policy
        ? policy.high_risk_requires_approval === true
          ? `${maxPerRun} max per run • high-risk caches require approval`
          : `${maxPerRun} max per run • high-risk caches can auto-execute`
        : "Execution safeguards will appear after the next refresh.",
    )}
    ${row(
      "Plan constraints",
      policy
        ? `${numberOf(policy.max_entries_per_plan)} max entries • ${listOf(policy.blocked_app_ids).length} blocked app(s) • ${listOf(policy.protected_path_hashes).length} protected path(s)`
        : "Plan limits will appear after policy sync.",
    )}
  </article>`;
}
