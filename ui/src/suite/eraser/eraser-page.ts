// The Secure File Eraser page.
import type { PageState, SuiteView } from "../../contracts/suite";
import type {
  SecureFileEraserItem,
  SecureFileEraserReport,
  SecureFileEraserRun,
  SecureFileEraserRunDetail,
} from "../../contracts/suite/eraser";
import { actionButtonHtml, dateLabel, escapeHtml, formatByteSize } from "../helpers";
import {
  badge,
  checkField,
  detailTable,
  emptyCard,
  inputField,
  isNotCurrent,
  listCard,
  listRow,
  mutedRow,
  notCurrentClass,
  notCurrentPill,
  pageHead,
  pill,
  postureCard,
  rowsOrEmpty,
  selectField,
  textAreaField,
} from "../page-parts";
import { defaultPassesLimit, eraserFields, hasFailures, shownEraserRun } from "./eraser";
import {
  eraseAlgorithmLabel,
  eraseBadgeDone,
  eraseDecisionLabel,
  eraseExecutionLabel,
  eraseModeLabel,
  eraseRunStatusLabel,
} from "./labels";

const targetsPlaceholder = "/Users/alex/Downloads/confidential.pdf\n/Users/alex/Desktop/Old Archive";

const finishedAt = (run: SecureFileEraserRun) => run.completedAt ?? run.updatedAt;

function statusCards(state: PageState, run: SecureFileEraserRun | null): string {
  const policy = state.secureFileEraserPolicy;
  const recent = state.secureFileEraserRuns.slice(0, 5).reduce((sum, entry) => sum + entry.summary.requestedBytes, 0);
  const needsReview = run !== null && (run.status === "blocked" || hasFailures(run));
  return `<div class="suite-three-col">
    ${postureCard(
      "Policy guardrails",
      policy
        ? `Version ${policy.version} · max ${policy.maxTargets} targets · max ${policy.maxPasses} passes`
        : "Refresh to load secure erase policy from Rampart.",
      mutedRow(
        policy
          ? `Approval threshold ${formatByteSize(policy.approvalThresholdBytes)}`
          : "Approval threshold unavailable.",
      ),
    )}
    ${postureCard(
      "Latest run",
      run
        ? [eraseModeLabel(run.mode), eraseRunStatusLabel(run.status), dateLabel(finishedAt(run))].join(" · ")
        : "No secure erase run has been recorded yet.",
      run
        ? mutedRow(
            `${run.summary.actionableItems} actionable · ${formatByteSize(run.summary.projectedOverwriteBytes)} projected overwrite`,
            needsReview ? "warn" : "ok",
          )
        : mutedRow("Target inspections and local erase results will appear here."),
    )}
    ${postureCard(
      "Recent requested bytes",
      formatByteSize(recent),
      mutedRow(`${state.secureFileEraserRuns.length} synced run(s)`),
    )}
  </div>`;
}

function dispatchCard(state: PageState): string {
  const policy = state.secureFileEraserPolicy;
  const maxPasses = policy ? policy.maxPasses : defaultPassesLimit;
  const passes = policy && policy.maxPasses !== 0 ? Math.min(policy.maxPasses, 3) : 3;
  const busy = state.secureFileEraserRunning || state.secureFileEraserLoading;
  const running = state.secureFileEraserRunning;
  return `<article class="suite-card">
    <h3>Dispatch secure erase</h3>
    <p class="suite-muted">Paste absolute macOS paths. Targets are inspected locally first, then the protected erase workflow is created in Rampart before any overwrite happens.</p>
    ${textAreaField(eraserFields.targets, "Target paths", "", 6, targetsPlaceholder)}
    <div class="suite-field-grid">
      ${selectField(
        eraserFields.algorithm,
        "Algorithm",
        [
          ["balanced", "Balanced"],
          ["high_assurance", "High Assurance"],
        ],
        "balanced",
      )}
      ${inputField(eraserFields.passes, "Passes", passes, { type: "number", min: 1, max: maxPasses })}
      ${selectField(
        eraserFields.reportFormat,
        "Report format",
        [
          ["json", "JSON"],
          ["csv", "CSV"],
        ],
        "json",
      )}
      ${inputField(eraserFields.approvalReason, "Approval reason", "Secure erase approved after local review.")}
      ${checkField(eraserFields.includeMetadata, "Include metadata", false)}
    </div>
    <div class="suite-inline-actions">
      ${actionButtonHtml("secure-file-eraser-run", running ? "Running..." : "Run simulation", "suite-mini-btn", { mode: "dry_run" }, busy)}
      ${actionButtonHtml("secure-file-eraser-run", running ? "Erasing..." : "Erase now", "suite-cta", { mode: "erase" }, busy)}
    </div>
  </article>`;
}

function runDetailCard(run: SecureFileEraserRun | null): string {
  if (!run) {
    return listCard(
      "Latest run detail",
      "Idle",
      emptyCard(
        "WIPE",
        "No run detail yet",
        "Dispatch a simulation or erase request to inspect target-level decisions and execution results.",
      ),
    );
  }
  const { summary } = run;
  const status = eraseRunStatusLabel(run.status);
  const safeguards =
    summary.safeguardsTriggered.length > 0
      ? `<p class="suite-muted">${escapeHtml(summary.safeguardsTriggered.join(" • "))}</p>`
      : "";
  return listCard(
    "Latest run detail",
    run.id,
    listRow(
      `${eraseModeLabel(run.mode)} · ${eraseAlgorithmLabel(run.algorithm)}`,
      [
        `${status} · ${run.passes} pass(es) · trigger ${run.triggerSource}`,
        `Requested ${formatByteSize(summary.requestedBytes)} · overwritten ${formatByteSize(summary.erasedBytes)} · ${summary.failureCount} failure(s)`,
      ],
      badge(status, eraseBadgeDone(run.status)),
    ) +
      detailTable([
        ["Actionable items", String(summary.actionableItems)],
        ["Review items", String(summary.reviewItems)],
        ["Skipped items", String(summary.skippedItems)],
        ["Requires approval", run.requiresApproval ? "Yes" : "No"],
        ["Created", dateLabel(run.createdAt)],
        ["Completed", dateLabel(finishedAt(run))],
      ]) +
      safeguards,
  );
}

function recentRunRow(run: SecureFileEraserRun, loading: boolean): string {
  return listRow(
    `${eraseModeLabel(run.mode)} · ${eraseRunStatusLabel(run.status)}`,
    [
      `${eraseAlgorithmLabel(run.algorithm)} · ${run.passes} pass(es) · ${run.summary.totalTargets} target(s)`,
      `${formatByteSize(run.summary.projectedOverwriteBytes)} projected overwrite · ${dateLabel(run.createdAt)}`,
    ],
    badge(eraseRunStatusLabel(run.status), eraseBadgeDone(run.status)) +
      actionButtonHtml("secure-file-eraser-report", "Generate report", "suite-mini-btn", { "run-id": run.id }, loading),
  );
}

function recentRunsCard(state: PageState): string {
  const runs = state.secureFileEraserRuns;
  const body = rowsOrEmpty(runs, 8, (run) => recentRunRow(run, state.secureFileEraserLoading), [
    "NONE",
    "No secure erase history",
    "Recent simulations and erase executions will appear here after the first dispatch.",
  ]);
  return listCard("Recent runs", `${runs.length} synced`, body);
}

function itemRow(item: SecureFileEraserItem): string {
  return listRow(
    item.pathHint ?? item.pathHash,
    [
      [
        eraseDecisionLabel(item.decision),
        eraseExecutionLabel(item.executionStatus),
        formatByteSize(item.sizeBytes),
      ].join(" · "),
      item.errorMessage ?? item.reason,
    ].filter((line) => line !== ""),
    badge(eraseExecutionLabel(item.executionStatus), eraseBadgeDone(item.executionStatus)),
  );
}

function targetResultsCard(latest: SecureFileEraserRunDetail | null): string {
  const items = latest?.items ?? [];
  const body = rowsOrEmpty(items, 10, itemRow, [
    "ITEM",
    "No target-level results",
    "Target decisions and execution statuses appear here for the latest synced run.",
  ]);
  return listCard("Target results", `${items.length} item(s)`, body);
}

function reportCard(report: SecureFileEraserReport | null): string {
  if (!report) {
    return listCard(
      "Signed report",
      "Awaiting report",
      emptyCard(
        "SIG",
        "No signed report yet",
        "Generate a JSON or CSV report after a simulation or erase execution to capture an auditable evidence package.",
      ),
    );
  }
  const { manifest } = report;
  return listCard(
    "Signed report",
    report.format.toUpperCase(),
    detailTable([
      ["Run ID", manifest.runId],
      ["Algorithm", eraseAlgorithmLabel(manifest.algorithm)],
      ["Generated", dateLabel(manifest.generatedAt)],
      ["Key ID", manifest.keyId],
      ["Items", String(manifest.itemCount)],
      ["Signature", `${manifest.signature.slice(0, 24)}...`],
    ]) +
      `<label class="suite-field" for="suite-secure-file-eraser-report">
        <span>Report</span>
        <textarea id="suite-secure-file-eraser-report" rows="10" readonly>${escapeHtml(report.preview)}</textarea>
      </label>`,
  );
}

export function secureFileEraserPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "secureFileEraserLoading");
  const loading = state.secureFileEraserLoading;
  const run = shownEraserRun(state);
  const runs = state.secureFileEraserRuns;
  const blocked = runs.filter((entry) => entry.status === "blocked").length;
  const failing = runs.filter(hasFailures).length;
  const buttons =
    actionButtonHtml(
      "secure-file-eraser-report",
      loading ? "Generating..." : "Generate report",
      "suite-cta",
      { "run-id": run?.id ?? "" },
      loading || run === null,
    ) +
    actionButtonHtml(
      "secure-file-eraser-refresh",
      loading ? "Refreshing..." : "Refresh",
      "suite-mini-btn",
      {},
      loading,
    );
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Secure File Eraser",
      "Inspect local targets, dispatch protected erase workflows, and generate signed evidence packages from this Mac.",
      buttons,
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${pill(`${blocked} blocked run(s)`, blocked > 0 ? "off" : "on")}
      ${pill(`${failing} run(s) with failures`, failing > 0 ? "off" : "on")}
      <span class="suite-search-pill">${escapeHtml(state.secureFileEraserMessage)}</span>
    </div>
    ${statusCards(state, run)}
    <div class="suite-two-col">
      ${dispatchCard(state)}
      ${runDetailCard(run)}
    </div>
    <div class="suite-two-col">
      ${recentRunsCard(state)}
      ${targetResultsCard(state.secureFileEraserLatestRun)}
    </div>
    ${reportCard(state.secureFileEraserLatestReport)}
  </section>`;
}
