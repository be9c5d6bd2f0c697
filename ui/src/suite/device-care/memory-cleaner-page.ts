// The Memory Cleaner page.
import type { PageState } from "../../contracts/suite";
import { listOf, numberOf, recordOf, recordOrNull, recordsOf, textOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, escapeHtml, formatByteSize, refreshButtonHtml } from "../helpers";
import { emptyCard, factRow, listRow, mutedRow, pageHead, postureCard } from "../page-parts";
import { fieldWordLabel, percentLabel, pressureBandLabel, processKindLabel } from "./labels";
import {
  memoryJobRunning,
  memoryPressurePercent,
  memoryTargetReclaimPercent,
  readyMemoryHookCount,
  reclaimedOrEstimated,
  recentMemoryRuns,
  selectedMemoryRun,
} from "./memory-cleaner";
import { figureListCard, rowFigure, rowsOr } from "./parts";

/** What the page samples from: the current job's view after and before it ran, else the snapshot's. */
function shownTelemetry(job: Json | null, snapshot: Json | null): Json | null {
  return (
    recordOrNull(job?.after_telemetry) ?? recordOrNull(job?.telemetry) ?? recordOrNull(snapshot?.telemetry) ?? null
  );
}

function headButtons(state: PageState): string {
  const loading = state.memoryCleanerLoading;
  const locked = loading || memoryJobRunning(state);
  return (
    refreshButtonHtml("memory-cleaner-refresh", loading) +
    actionButtonHtml(
      "memory-cleaner-run",
      loading ? "Simulating..." : "Simulate",
      "suite-mini-btn",
      { mode: "dry_run" },
      locked,
    ) +
    actionButtonHtml(
      "memory-cleaner-run",
      memoryJobRunning(state) ? "Running..." : "Execute",
      "suite-cta",
      { mode: "execute" },
      locked,
    )
  );
}

function outcomeCards(telemetry: Json | null, pressure: number, run: Json | null): string {
  const bytes = (member: string) => formatByteSize(numberOf(telemetry?.[member]));
  return `<div class="suite-three-col">
    ${postureCard(
      "Live memory",
      telemetry
        ? `${bytes("used_memory_bytes")} used of ${bytes("total_memory_bytes")}`
        : "Telemetry is not available yet.",
      mutedRow(`Available ${bytes("available_memory_bytes")} • Swap ${bytes("swap_used_bytes")}`),
    )}
    ${postureCard(
      "Pressure band",
      pressureBandLabel(run?.pressure_band ?? "nominal"),
      mutedRow(
        `Before ${percentLabel(run?.pressure_before_pct ?? pressure)} • After ${percentLabel(run?.pressure_after_pct)}`,
      ),
    )}
    ${postureCard(
      "Reclaim outcome",
      formatByteSize(run ? reclaimedOrEstimated(run) : 0),
      mutedRow(
        run
          ? `${numberOf(run.action_count)} action(s) • ${fieldWordLabel(run.mode)}`
          : "Run Memory Cleaner to populate reclaim history.",
      ),
    )}
  </div>`;
}

const processFlag = (process: Json) =>
  process.is_critical === true ? "critical" : process.is_signed === true ? "signed" : "unsigned";

const processRow = (process: Json) =>
  listRow(
    textOf(process.name),
    [`${processKindLabel(process.kind)} • idle ${numberOf(process.idle_seconds)}s • ${processFlag(process)}`],
    rowFigure(formatByteSize(process.rss_bytes)),
  );

const recentRunRow = (run: Json) =>
  listRow(
    fieldWordLabel(run.status),
    [
      `${fieldWordLabel(run.mode)} • ${pressureBandLabel(run.pressure_band)} • ${dateLabel(run.completed_at ?? run.created_at)}`,
    ],
    rowFigure(formatByteSize(reclaimedOrEstimated(run))),
  );

function samplesCards(telemetry: Json | null, runs: Json[]): string {
  const processes = recordsOf(telemetry?.processes);
  return `<div class="suite-two-col">
    ${figureListCard(
      "Top processes by RSS",
      "Processes are sampled locally before Memory Cleaner builds a plan.",
      String(listOf(telemetry?.processes).length),
      rowsOr(
        processes.slice(0, 8),
        processRow,
        emptyCard("MEM", "No process samples", "Refresh after Desktop Protection reconnects."),
      ),
    )}
    ${figureListCard(
      "Recent synced runs",
      "Rampart keeps a short history for this endpoint.",
      String(runs.length),
      rowsOr(
        runs.slice(0, 6),
        recentRunRow,
        emptyCard("RUN", "No recent runs", "The first desktop simulation or execution will appear here."),
      ),
    )}
  </div>`;
}

function actionTraceCard(job: Json | null): string {
  const results = recordsOf(job?.action_results);
  const actionRow = (action: Json) => {
    const process = recordOrNull(action.process);
    const result = results.find((entry) => entry.action_id === action.id);
    return listRow(
      fieldWordLabel(action.type),
      [
        process
          ? `${textOf(process.name)} • ${formatByteSize(process.rss_bytes)} • idle ${numberOf(process.idle_seconds)}s`
          : textOf(action.rationale),
      ],
      rowFigure(
        result
          ? `${fieldWordLabel(result.status)} • ${formatByteSize(result.reclaimed_bytes)}`
          : `${formatByteSize(action.estimated_reclaim_bytes)} projected`,
      ),
    );
  };
  return figureListCard(
    "Local action trace",
    "Current-session planned actions and execution results.",
    job ? fieldWordLabel(job.report_sync_status) : "Idle",
    rowsOr(
      recordsOf(job?.actions).slice(0, 6),
      actionRow,
      emptyCard(
        "RAM",
        "No local job selected",
        "Run a simulation or execution to inspect planned actions and local results.",
      ),
    ),
  );
}

export function memoryCleanerPageHtml(state: PageState): string {
  const job = state.memoryCleanerJob;
  const snapshot = state.memoryCleanerSnapshot;
  const telemetry = shownTelemetry(job, snapshot);
  const hooks = job?.hooks ?? snapshot?.hooks;
  const pressure = memoryPressurePercent(telemetry);
  const run = selectedMemoryRun(state);
  const degraded = textOf(snapshot?.control_plane_error);
  return `<section class="suite-page-block">
    ${pageHead(
      "Memory Cleaner",
      "Analyze live pressure, dispatch safe reclaim actions, and review the latest synced runs for this Mac.",
      headButtons(state),
    )}
    <article class="suite-card">
      <div class="suite-feature-icon">RAM</div>
      <h3>${escapeHtml(state.memoryCleanerMessage)}</h3>
      <p>${escapeHtml(
        degraded
          ? `Control-plane degradation: ${degraded}`
          : "Desktop execution stays local. Policy and recent runs sync from Rampart.",
      )}</p>
      ${factRow("Pressure now", percentLabel(pressure))}
      ${factRow("Hooks ready", `${readyMemoryHookCount(hooks)}/3`)}
      ${factRow("Target reclaim", `${memoryTargetReclaimPercent(state)}%`)}
      ${factRow("Selected run", run ? fieldWordLabel(run.status) : "No run selected")}
    </article>
    ${outcomeCards(telemetry, pressure, run)}
    ${samplesCards(telemetry, recentMemoryRuns(state))}
    ${actionTraceCard(job)}
  </section>`;
}
