// The Scam Protection page: the hub of the scam-related modules, the live review form, the latest
// verdict with its fused model trace, recent assessments and the recovery routes.
import type { PageState, SuiteView } from "../../contracts/suite";
import { numberOf, recordOf, recordsOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, escapeHtml, gotoButtonHtml, refreshButtonHtml } from "../helpers";
import {
  badge,
  emptyCard,
  factRow,
  inputField,
  isNotCurrent,
  listCard,
  listRow,
  notCurrentClass,
  notCurrentPill,
  pageHead,
  rowsOrEmpty,
  selectField,
  textAreaField,
} from "../page-parts";
import { joinedOr, tag } from "./parts";
import { scamActionLabel, scamVerdictLabel, severityLabel, surfaceLabel } from "./labels";
import { isSafeSmsEnabled, safeSmsSummaryLine } from "./safe-sms";
import {
  latestScamAssessment,
  scamBlockCount,
  scamFields,
  scamHighestRisk,
  scamIncidentCount,
  scamSample,
  scamSurfaceCount,
  scamVerifyCount,
} from "./scam-protection";

/** The fused model trace of one family's latest verdict, drawn by the verdicts' own card list. */
export function fusedVerdictCard(
  state: PageState,
  view: SuiteView,
  family: "scam" | "phishing",
  empty: readonly [string, string],
): string {
  const { mlVerdictCardsHtml, scamMlVerdict, phishingMlVerdict } = view.operations;
  const verdict = (family === "scam" ? scamMlVerdict : phishingMlVerdict)?.(state) ?? null;
  const label = family === "scam" ? "Scam Protection" : "Phishing Protection";
  const [emptyTitle, emptyDetail] = empty;
  const cards = mlVerdictCardsHtml
    ? mlVerdictCardsHtml(state, verdict ? [verdict] : [], { limit: 1, emptyTitle, emptyDetail })
    : emptyCard("ML", emptyTitle, emptyDetail);
  return listCard(
    "Fused ML verdict",
    verdict ? `${label} • ${textOf(verdict.model_version)}` : "Awaiting trace",
    cards,
  );
}

function summaryCard(state: PageState): string {
  const blocked = scamBlockCount(state);
  const verify = scamVerifyCount(state);
  const heading =
    blocked > 0
      ? `${blocked} block decision(s) issued`
      : verify > 0
        ? `${verify} interaction(s) need verification`
        : `${state.scamProtectionAssessments.length} recent assessment(s)`;
  const latest = latestScamAssessment(state);
  return `<article class="suite-card">
    <h3>${escapeHtml(heading)}</h3>
    <p class="suite-muted">${escapeHtml(state.scamProtectionMessage)}</p>
    ${factRow(
      "Latest verdict",
      latest
        ? `${scamVerdictLabel(latest.verdict)} ${surfaceLabel(latest.surface)} assessment`
        : state.scamProtectionMessage,
    )}
    ${factRow("Protected surfaces", String(scamSurfaceCount(state)))}
    ${factRow("Linked incidents", String(scamIncidentCount(state)))}
    ${factRow("Highest risk", String(scamHighestRisk(state)))}
  </article>`;
}

function modulesCard(state: PageState): string {
  const smsOn = isSafeSmsEnabled(state);
  const email = state.safeEmailPolicy !== null;
  const phishing = state.phishingProtectionPolicy !== null;
  return listCard(
    "Protection modules",
    "Live state",
    listRow("Safe Web", [state.safeWebMessage], gotoButtonHtml("safe-web", "Open")) +
      listRow(
        "Safe SMS",
        [safeSmsSummaryLine(state)],
        `${badge(smsOn ? "active" : "review", smsOn)} ${gotoButtonHtml("safe-sms", smsOn ? "Review" : "Open")}`,
      ) +
      listRow(
        "Safe Call",
        ["Screen unknown callers and suspicious prompts."],
        gotoButtonHtml("safe-call", state.safeCallEnabled ? "Manage" : "Enable"),
      ) +
      listRow(
        "Safe Email",
        [
          email
            ? `Inspect login resets and spoofed senders. ${state.safeEmailAssessments.length} mailbox assessment(s) synced.`
            : "Inspect login resets, invoice requests, and spoofed senders.",
        ],
        gotoButtonHtml("safe-email", email ? "Manage" : "Enable"),
      ) +
      listRow(
        "Phishing Protection",
        [
          phishing
            ? `Inspect cross-surface phishing verdicts. ${state.phishingProtectionAssessments.length} assessment(s) synced.`
            : "Inspect live phishing verdicts across web, email, and chat.",
        ],
        gotoButtonHtml("phishing-protection", phishing ? "Manage" : "Open"),
      ),
  );
}

const sampleButton = actionButtonHtml("scam-sample", "Load suspicious sample");

function evaluateButton(state: PageState, label: string, className: string): string {
  const busy = state.scamProtectionEvaluating;
  return actionButtonHtml(
    "scam-evaluate",
    busy ? "Evaluating..." : label,
    className,
    {},
    busy || state.scamProtectionLoading,
  );
}

function reviewForm(state: PageState): string {
  const sample = scamSample;
  return `<article class="suite-card">
    <h3>Run live evaluation</h3>
    <p class="suite-muted">Submit a suspicious message or URL through the production Scam Protection evaluator and review the verdict immediately.</p>
    <div class="suite-field-grid">
      ${selectField(
        scamFields.surface,
        "Surface",
        [
          ["chat", "Chat"],
          ["sms", "SMS"],
          ["email", "Email"],
          ["web", "Web"],
          ["voice", "Voice"],
          ["app", "App"],
        ],
        sample.surface,
      )}
      ${inputField(scamFields.display, "Sender display name", sample.display)}
      ${inputField(scamFields.handle, "Sender handle", sample.handle)}
      ${inputField(scamFields.brand, "Claimed brand", sample.brand)}
      ${inputField(scamFields.action, "Requested action", sample.action)}
      ${inputField(scamFields.amount, "Transaction amount", sample.amount, { type: "number", min: 0, step: 0.01 })}
    </div>
    ${textAreaField(scamFields.message, "Message", sample.message, 4)}
    ${textAreaField(scamFields.urls, "URLs", sample.urls, 3)}
    <div class="suite-inline-actions">
      ${sampleButton}
      ${evaluateButton(state, "Run evaluation", "suite-cta")}
    </div>
  </article>`;
}

function latestEvaluationCard(state: PageState): string {
  const evaluation = state.scamProtectionLatestEvaluation;
  if (!evaluation)
    return listCard(
      "Latest evaluation",
      "Awaiting run",
      emptyCard(
        "SCAN",
        "No live review yet",
        "Submit a suspicious message or URL to generate a live scam verdict from this Mac.",
      ),
    );
  const result = recordOf(evaluation.result);
  const reasons = textsOf(result.reasons);
  const matches = recordsOf(evaluation.reputation_matches);
  const signals = recordsOf(result.matched_signals)
    .slice(0, 4)
    .map((signal) => listRow(textOf(signal.id), [textOf(signal.detail)], tag(`${numberOf(signal.weight)} pts`)));
  const reputation = matches
    .slice(0, 3)
    .map((match) =>
      listRow(
        `${textOf(match.indicator_type).toUpperCase()} · ${scamVerdictLabel(match.verdict)}`,
        [textOf(match.reason)],
        tag(textOf(match.source)),
      ),
    );
  return listCard(
    "Latest evaluation",
    evaluation.idempotent_replay === true ? "Replay" : "Fresh",
    listRow(
      `${scamVerdictLabel(result.verdict)} · ${numberOf(result.risk_score)}% risk`,
      [
        `${scamActionLabel(result.recommended_action)} · ${severityLabel(result.severity)} severity · ${numberOf(result.confidence)}% confidence`,
      ],
      tag(textOf(evaluation.incident_id) ? "Incident opened" : "No incident"),
    ) +
      listRow("Reasons", [joinedOr(reasons, "No reasons recorded.")], tag(`${matches.length} IOC match(es)`)) +
      signals.join("") +
      reputation.join(""),
  );
}

function assessmentRow(assessment: Json): string {
  return listRow(
    surfaceLabel(assessment.surface),
    [
      `${scamVerdictLabel(assessment.verdict)} • ${scamActionLabel(assessment.recommended_action)} • ${numberOf(assessment.risk_score)} risk`,
    ],
    badge(dateLabel(assessment.created_at), assessment.verdict === "clean"),
  );
}

function recentAssessmentsCard(state: PageState): string {
  const limits = recordOf(recordOf(recordOf(state.scamProtectionPolicy).policy).submission_limits);
  const note = state.scamProtectionPolicy
    ? `${numberOf(limits.max_submissions_per_window)}/${numberOf(limits.window_minutes)}m window`
    : "Awaiting sync";
  const body = rowsOrEmpty(recordsOf(state.scamProtectionAssessments), 4, assessmentRow, [
    "SAFE",
    "No recent assessments",
    "Run a manual review or wait for the next synced web, SMS, email, or chat verdict.",
  ]);
  return listCard("Recent assessments", note, body);
}

function privateBrowserLine(state: PageState, view: SuiteView): [string, boolean] {
  const { activePrivateBrowserSession, currentPrivateBrowserInstallation, privateBrowserModeLabel } = view.operations;
  const session = activePrivateBrowserSession?.(state) ?? null;
  if (session) {
    const mode = privateBrowserModeLabel?.(session.policy_mode) ?? "Unknown";
    return [`Managed session active in ${mode} mode.`, true];
  }
  const installation = currentPrivateBrowserInstallation?.(state) ?? null;
  if (installation) return [`Prepared on ${textOf(installation.browser_family)} for risky workflows.`, true];
  return ["Add a privacy-first browser for risky workflows.", false];
}

function recoveryCard(state: PageState, view: SuiteView): string {
  const [browserLine, prepared] = privateBrowserLine(state, view);
  return listCard(
    "Recovery and escalation",
    "Production routes",
    listRow(
      "Scam Support",
      [state.scamSupportEnabled ? "Escalation workflow ready." : "Create a guided handoff for suspected scams."],
      gotoButtonHtml("scam-support", state.scamSupportEnabled ? "Open" : "Configure"),
    ) +
      listRow(
        "Scam Reimbursement",
        [
          state.scamReimbursementEnabled
            ? "Coverage workflow enabled."
            : "Track eligible reimbursement steps from one case view.",
        ],
        gotoButtonHtml("scam-reimbursement", state.scamReimbursementEnabled ? "Open" : "Enable"),
      ) +
      listRow(
        "Private Browser",
        [browserLine],
        actionButtonHtml("open-private-browser-modal", prepared ? "Manage" : "Install"),
      ),
  );
}

export function scamProtectionPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(
    state,
    view,
    "scamProtectionLoading",
    "safeWebLoading",
    "safeSmsLoading",
    "safeEmailLoading",
    "phishingProtectionLoading",
  );
  const loading = state.scamProtectionLoading;
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Scam Protection",
      "Review live scam verdicts across web, SMS, email, chat, and recovery workflows from one place.",
      refreshButtonHtml("scam-refresh", loading),
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      <span class="suite-search-pill">${escapeHtml(state.lastScamInvestigation)}</span>
      ${sampleButton}
      ${evaluateButton(state, "Run live review", "suite-mini-btn")}
    </div>
    <div class="suite-two-col">
      ${summaryCard(state)}
      ${modulesCard(state)}
    </div>
    <div class="suite-two-col">
      ${reviewForm(state)}
      ${latestEvaluationCard(state)}
    </div>
    <div class="suite-two-col">
      ${fusedVerdictCard(state, view, "scam", [
        "No ML verdict yet",
        "Run a scam review or wait for the next synced assessment to inspect the fused model trace.",
      ])}
      ${recentAssessmentsCard(state)}
    </div>
    ${recoveryCard(state, view)}
  </section>`;
}
