// The File Cleanup page: storage cleanup and the App Cache Cleaner, on a Files and a Settings tab.
import type { PageState } from "../../contracts/suite";
import type { CleanupRecommendation, CleanupRun, CleanupRunItem } from "../../contracts/suite/device-care";
import { textOf } from "../../frame/json-fields";
import { currentCleanupScheduleLabel } from "../derived";
import { actionButtonHtml, dateLabel, formatByteSize, toggleButtonHtml } from "../helpers";
import { emptyCard, listRow, mutedRow } from "../page-parts";
import { appCacheCard, appCacheHistoryCard, appCachePlanCard, appCachePolicyCard } from "./app-cache-cards";
import { cleanupCategoryLabel, wordLabel } from "./labels";
import { featureCard, figureListCard, rowFigure, rowsOr } from "./parts";

function fileCleanupCard(state: PageState): string {
  const { cleanupLoading: loading, cleanupRunning: running } = state;
  const summary = state.cleanupRecommendationSummary;
  return featureCard(
    "CLN",
    running ? "File Cleanup running" : "File Cleanup",
    state.cleanupMessage,
    actionButtonHtml(
      "file-cleanup-refresh",
      loading ? "Refreshing..." : "Refresh",
      "suite-mini-btn",
      {},
      loading || running || state.appCacheLoading,
    ) +
      actionButtonHtml(
        "file-cleanup-scan",
        loading ? "Scanning..." : "Scan now",
        "suite-mini-btn",
        {},
        loading || running,
      ) +
      actionButtonHtml(
        "file-cleanup-run",
        running ? "Running..." : "Run cleanup",
        "suite-cta",
        {},
        loading || running || state.cleanupRecommendations.length === 0,
      ),
    mutedRow(
      `Pending reclaim: ${formatByteSize(summary.projectedReclaimedBytes)} • Discovered: ${formatByteSize(summary.bytesIdentified)} • Device: ${state.cleanupDeviceId || "Awaiting sync"}`,
    ),
  );
}

function recommendationRow(recommendation: CleanupRecommendation): string {
  const { metadata } = recommendation;
  const title =
    textOf(metadata.display_name) || recommendation.sourceApp || cleanupCategoryLabel(recommendation.category);
  const source =
    typeof metadata.source === "string" ? wordLabel(metadata.source) : cleanupCategoryLabel(recommendation.category);
  const age =
    typeof metadata.age_days === "number" ? `${metadata.age_days}d stale` : dateLabel(recommendation.lastAccessedAt);
  return listRow(
    title,
    [`${recommendation.path} • ${source} • ${age}`, textOf(metadata.reason)],
    rowFigure(formatByteSize(recommendation.sizeBytes)),
  );
}

function targetsCard(state: PageState): string {
  const summary = state.cleanupRecommendationSummary;
  return figureListCard(
    "File Cleanup targets",
    `${summary.totalCandidates} safe target(s) across ${summary.categories.length} category buckets`,
    formatByteSize(summary.projectedReclaimedBytes),
    rowsOr(
      state.cleanupRecommendations.slice(0, 6),
      recommendationRow,
      emptyCard("CLR", "No cleanup targets", "Refresh after Desktop Protection reconnects."),
    ),
  );
}

const runItemRow = (item: CleanupRunItem) =>
  listRow(
    item.sourceApp || cleanupCategoryLabel(item.category),
    [`${wordLabel(item.executionStatus)} • ${item.reason}`],
    rowFigure(formatByteSize(item.reclaimedBytes > 0 ? item.reclaimedBytes : item.projectedReclaimedBytes)),
  );

const runRow = (run: CleanupRun) => {
  const bytes = run.summary.reclaimedBytes > 0 ? run.summary.reclaimedBytes : run.summary.projectedReclaimedBytes;
  return listRow(
    `${run.dryRun ? "Simulation" : "Cleanup"} • ${wordLabel(run.status)}`,
    [
      `${formatByteSize(bytes)} • ${dateLabel(run.completedAt ?? run.startedAt)} • ${run.summary.totalCandidates} candidate(s)`,
    ],
    rowFigure(run.dryRun ? "Simulation" : "Executed"),
  );
};

function runHistoryCard(state: PageState): string {
  const latest = state.cleanupLatestRun;
  const items = latest?.items ?? [];
  const body =
    items.length > 0
      ? items.slice(0, 5).map(runItemRow).join("")
      : rowsOr(
          state.cleanupRuns.slice(0, 4),
          runRow,
          emptyCard("RUN", "No cleanup runs yet", "The first desktop execution will populate run history here."),
        );
  return figureListCard(
    latest ? "Latest execution" : "Cleanup run history",
    latest ? wordLabel(latest.run.status) : "No cleanup history has been reported yet.",
    latest ? formatByteSize(latest.run.summary.reclaimedBytes) : "Idle",
    body,
  );
}

function filesTab(state: PageState): string {
  return `<div class="suite-two-col">${fileCleanupCard(state)}${appCacheCard(state)}</div>
    <div class="suite-two-col">${targetsCard(state)}${runHistoryCard(state)}</div>
    <div class="suite-two-col">${appCachePlanCard(state)}${appCacheHistoryCard(state)}</div>`;
}

function settingsTab(state: PageState): string {
  const policy = state.cleanupPolicy;
  const row = (title: string, text: string, end = "") => listRow(title, [text], end);
  return `<div class="suite-two-col">
    <article class="suite-card suite-card-list">
      ${row(
        "File Cleanup schedule",
        "We scan for stale junk files on a schedule and keep a safe-to-delete set ready for this Mac.",
        toggleButtonHtml("file_cleanup_auto", state.toggles.file_cleanup_auto === true),
      )}
      ${row(
        "Current cadence",
        currentCleanupScheduleLabel(state),
        actionButtonHtml("cleanup-cycle-schedule", "Edit frequency"),
      )}
      ${row("Eligible categories", "Caches • Logs • Trash • Downloads • App artifacts")}
      ${row(
        "Live cleanup policy",
        policy
          ? `${formatByteSize(policy.minActionableBytes)} minimum size • ${policy.staleThresholdDays.junk}d stale • ${policy.maxCandidates} files per run`
          : "Waiting for the file-cleanup policy sync.",
        actionButtonHtml(
          "file-cleanup-refresh",
          state.cleanupLoading ? "Refreshing..." : "Refresh",
          "suite-mini-btn",
          {},
          state.cleanupLoading || state.appCacheLoading,
        ),
      )}
      ${row(
        "Safety safeguards",
        policy
          ? `${formatByteSize(policy.safeguards.maxDeleteBytesPerRun)} max per run • ${policy.safeguards.protectedPathPrefixes.length} protected path prefix(es) • standard path protections only`
          : "Safety safeguards will appear after the next refresh.",
      )}
    </article>
    ${appCachePolicyCard(state)}
  </div>`;
}

const tabButton = (tab: "files" | "settings", label: string, selected: string) =>
  actionButtonHtml("file-cleanup-tab", label, tab === selected ? "active" : "", { tab });

export function fileCleanupPageHtml(state: PageState): string {
  const tab = state.fileCleanupTab;
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>File Cleanup</h2>
      <p>Review large-file cleanup and app cache cleanup from the same desktop workspace.</p>
    </div>
    <div class="suite-tab-row">${tabButton("files", "Files", tab)}${tabButton("settings", "Settings", tab)}</div>
    ${tab === "settings" ? settingsTab(state) : filesTab(state)}
  </section>`;
}
