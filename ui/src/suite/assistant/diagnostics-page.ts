// The Diagnostics page: the last report and the support hand-off tied to its reference.
import type { PageState } from "../../contracts/suite";
import { diagnosticsPlaceholderSummary } from "../constants";
import { supportCaseStatusLine } from "../derived";
import { actionButtonHtml, escapeHtml } from "../helpers";
import { listRow, pageHead } from "../page-parts";

const captureCards: readonly [string, string][] = [
  ["Protection state", "Current protections, health posture, and the latest active safeguards on this Mac."],
  ["Route health", "Gateway reachability, route condition, and the desktop connection state support needs to review."],
  [
    "Support context",
    "Recent account readiness and the live desktop context needed to open a first-party case quickly.",
  ],
];

const muted = (text: string) => `<span class="suite-muted">${escapeHtml(text)}</span>`;

function emptyBlock(): string {
  const cards = captureCards
    .map(
      ([title, text]) => `<div class="suite-diagnostics-capture-card">
        <h4>${escapeHtml(title)}</h4>
        <p class="suite-muted">${escapeHtml(text)}</p>
      </div>`,
    )
    .join("");
  return `<div class="suite-diagnostics-empty">
    <span class="suite-pill">Support snapshot pending</span>
    <h3>No diagnostics run yet</h3>
    <p>Run Diagnostics before opening support so Warderlyn can review route health, account sync, and device readiness from this Mac.</p>
    <div class="suite-diagnostics-capture-grid">${cards}</div>
  </div>`;
}

export function diagnosticsPageHtml(state: PageState): string {
  const running = state.diagnosticsRunning;
  const reference = state.diagnosticsReference;
  const canSend = Boolean(reference) && !running;
  const hasRun =
    Boolean(reference) ||
    state.diagnosticsDetails.length > 0 ||
    state.diagnosticsSummary !== diagnosticsPlaceholderSummary;
  const sendButton = actionButtonHtml(
    "diagnostics-send",
    canSend ? "Open support case" : "Run diagnostics first",
    "suite-mini-btn",
    {},
    !canSend,
  );
  const rows = [
    listRow("Last run", [state.diagnosticsLabel], muted(running ? "active" : "ready")),
    listRow("Summary", [state.diagnosticsSummary], sendButton),
    reference ? listRow("Reference", [reference], muted("latest run")) : "",
    listRow(
      "Support handoff",
      [supportCaseStatusLine(state.supportReport)],
      muted(state.supportReport.status === "sent" ? "case active" : "ready when needed"),
    ),
    ...(hasRun
      ? state.diagnosticsDetails.map((line, index) => listRow(`Detail ${index + 1}`, [line], muted("captured detail")))
      : []),
  ].join("");
  return `<section class="suite-page-block">
    ${pageHead(
      "Diagnostics",
      "Generate a live desktop snapshot, then open a first-party support case tied to it.",
      actionButtonHtml("diagnostics-run", running ? "Running..." : "Run diagnostics", "suite-cta"),
    )}
    <article class="suite-card suite-card-list">${rows}</article>
    ${hasRun ? "" : emptyBlock()}
  </section>`;
}
