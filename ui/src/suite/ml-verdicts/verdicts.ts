// ML verdicts as the pages show them: their words, the verdict fused from the latest scam or
// phishing assessment, and the card list of Home and the scam and phishing pages.
import type { PageState, SuitePage } from "../../contracts/suite";
import type { MlVerdict, MlVerdictCardOptions } from "../../contracts/suite/ml-verdicts";
import { member } from "../../frame/text";
import { actionButtonHtml, dateLabel, escapeHtml, gotoButtonHtml, randomId } from "../helpers";

const modelFamilies: Record<string, [string, SuitePage]> = {
  risk_scoring: ["Risk Scoring", "security"],
  phishing: ["Phishing Protection", "phishing-protection"],
  scam_protection: ["Scam Protection", "scam-protection"],
  email_security: ["Safe Email", "safe-email"],
  safe_web: ["Safe Web", "safe-web"],
  secure_calendar: ["Secure Calendar", "secure-calendar"],
  safe_sms: ["Safe SMS", "safe-sms"],
  file_reputation: ["File Reputation", "security-antivirus"],
};
const otherFamily: [string, SuitePage] = ["File Reputation", "scam-protection"];

const familyEntry = (family: unknown) =>
  typeof family === "string" && Object.hasOwn(modelFamilies, family) ? modelFamilies[family]! : otherFamily;

export const modelFamilyLabel = (family: unknown): string => familyEntry(family)[0];
export const modelFamilyPage = (family: unknown): SuitePage => familyEntry(family)[1];

export const feedbackActions = ["confirm_malicious", "mark_false_positive", "request_review", "dismiss"] as const;
export type FeedbackAction = (typeof feedbackActions)[number];

const feedbackLabels: Record<string, string> = {
  confirm_malicious: "Confirm bad",
  mark_false_positive: "False positive",
  request_review: "Request review",
};

export const feedbackActionLabel = (action: unknown): string =>
  typeof action === "string" && Object.hasOwn(feedbackLabels, action) ? feedbackLabels[action]! : "Dismiss";

export function mlVerdictLabel(verdict: unknown): string {
  const text = (typeof verdict === "string" ? verdict : "").trim().toLowerCase();
  return text === "" || text === "unknown" ? "review" : text.replace(/_/g, " ");
}

/** A 0 to 100 score as a whole percent, rounded half up; "--" for anything that is no number. */
export function scorePercentText(value: unknown): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return "--";
  return `${Math.floor(Math.min(100, Math.max(0, value)) + 0.5)}%`;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function explanationLabel(explanation: unknown): string {
  const label = member(explanation, "label");
  return typeof label === "string" ? label.trim() : "";
}

const explanationsOf = (verdict: unknown): unknown[] => {
  const list = member(verdict, "explanations");
  return Array.isArray(list) ? list : [];
};

export function verdictDetailLine(verdict: unknown): string {
  const labels = explanationsOf(verdict).slice(1, 3).map(explanationLabel);
  const created = member(verdict, "created_at");
  const when = typeof created === "string" && !Number.isNaN(Date.parse(created)) ? dateLabel(created) : "";
  const subject = member(verdict, "subject_id");
  const subjectText = typeof subject === "string" || typeof subject === "number" ? String(subject) : "";
  return [...labels, when, subjectText].filter((part) => part !== "").join(" \u2022 ");
}

const missing = (value: unknown) => value === undefined || value === null || value === "";

/** The first value that is there, else the fallback. */
function firstOf(values: unknown[], fallback: unknown = null): unknown {
  return values.find((value) => !missing(value)) ?? fallback;
}

export function mlVerdictFromEvaluation(
  id: unknown,
  modelFamily: string,
  subjectType: unknown,
  subjectId: unknown,
  verdict: unknown,
  createdAt: unknown,
  ml: unknown,
): MlVerdict | null {
  if (!isObject(ml)) return null;
  return {
    id,
    model_family: modelFamily,
    model_version: ml.model_version,
    subject_type: subjectType,
    subject_id: missing(subjectId) ? null : subjectId,
    verdict: missing(verdict) ? null : verdict,
    heuristic_score: ml.heuristic_score,
    external_model_score: ml.external_model_score,
    final_score: ml.final_score,
    confidence: ml.confidence,
    feedback_token: ml.feedback_token,
    explanations: Array.isArray(ml.explanations) ? ml.explanations : [],
    metadata: { fallback_mode: ml.fallback_mode, provider: ml.provider ?? null },
    created_at: missing(createdAt) ? ml.generated_at : createdAt,
  };
}

export function scamMlVerdict(state: PageState): MlVerdict | null {
  const latest = state.scamProtectionLatestEvaluation;
  const first = state.scamProtectionAssessments[0];
  const subjectId = firstOf([member(latest, "assessment_id"), member(first, "id")]);
  return mlVerdictFromEvaluation(
    firstOf([subjectId], randomId("scam-ml")),
    "scam_protection",
    firstOf([member(first, "surface")], "content"),
    subjectId,
    firstOf([member(member(latest, "result"), "verdict"), member(first, "verdict")]),
    firstOf([member(latest, "generated_at"), member(first, "created_at")]),
    firstOf([member(latest, "ml"), member(first, "ml")]),
  );
}

export function phishingMlVerdict(state: PageState): MlVerdict | null {
  const latest = state.phishingProtectionLatestEvaluation;
  const first = state.phishingProtectionAssessments[0];
  const subjectId = firstOf([member(latest, "id"), member(first, "id")]);
  return mlVerdictFromEvaluation(
    firstOf([subjectId], randomId("phishing-ml")),
    "phishing",
    firstOf([member(latest, "surface"), member(first, "surface")], "content"),
    subjectId,
    firstOf([member(member(latest, "assessment"), "verdict"), member(first, "verdict")]),
    firstOf([member(latest, "created_at"), member(first, "created_at")]),
    firstOf([member(latest, "ml"), member(first, "ml")]),
  );
}

function scoreLine(verdict: unknown): string {
  const external = member(verdict, "external_model_score");
  return [
    `Confidence ${scorePercentText(member(verdict, "confidence"))}`,
    `Heuristic ${scorePercentText(member(verdict, "heuristic_score"))}`,
    external === undefined || external === null ? "External offline" : `External ${scorePercentText(external)}`,
    verdictDetailLine(verdict),
  ]
    .filter((part) => part !== "")
    .join(" \u2022 ");
}

function fallbackBadge(verdict: unknown): string {
  const mode = member(member(verdict, "metadata"), "fallback_mode");
  if (typeof mode !== "string" || mode === "" || mode === "none") return "";
  return `<span class="suite-badge">${escapeHtml(mode.replace(/_/g, " "))}</span>`;
}

const dataText = (value: unknown): string =>
  typeof value === "string" || typeof value === "number" ? String(value) : "";

function feedbackButtonsHtml(state: PageState, verdict: unknown, token: string): string {
  const busy = state.mlFeedbackBusyToken === token;
  const data = {
    "feedback-token": token,
    "model-family": dataText(member(verdict, "model_family")),
    "model-version": dataText(member(verdict, "model_version")),
    "subject-type": dataText(member(verdict, "subject_type")),
    "subject-id": dataText(member(verdict, "subject_id")),
  };
  const buttons = feedbackActions.map((action) =>
    actionButtonHtml(
      "ml-feedback",
      busy ? "Sending..." : feedbackActionLabel(action),
      "suite-mini-btn",
      { "action-type": action, ...data },
      busy,
    ),
  );
  return `<div class="suite-inline-actions">${buttons.join("")}</div>`;
}

function verdictRowHtml(state: PageState, verdict: unknown, showActions: boolean): string {
  const family = member(verdict, "model_family");
  const headline = explanationLabel(explanationsOf(verdict)[0]);
  const subjectType = dataText(member(verdict, "subject_type"));
  const token = dataText(member(verdict, "feedback_token"));
  const title = [
    modelFamilyLabel(family),
    mlVerdictLabel(member(verdict, "verdict")),
    scorePercentText(member(verdict, "final_score")),
  ].join(" \u00b7 ");
  return `<div class="suite-list-row">
    <div>
      <strong>${escapeHtml(title)}</strong>
      <p>${escapeHtml(headline || `${subjectType} was scored for this device.`)}</p>
      <p class="suite-muted">${escapeHtml(scoreLine(verdict))}</p>
    </div>
    <div class="suite-row-end">${fallbackBadge(verdict)}${gotoButtonHtml(modelFamilyPage(family), "Open")}</div>
    ${showActions && token !== "" ? feedbackButtonsHtml(state, verdict, token) : ""}
  </div>`;
}

export function mlVerdictCardsHtml(
  state: PageState,
  verdicts: readonly unknown[],
  { limit = 3, emptyTitle, emptyDetail, showActions = true }: MlVerdictCardOptions,
): string {
  const shown = (Array.isArray(verdicts) ? verdicts : []).filter(isObject).slice(0, Math.max(1, limit));
  if (shown.length === 0) {
    return `<div class="suite-empty-card compact">
      <div class="suite-illustration">ML</div>
      <h4>${escapeHtml(emptyTitle)}</h4>
      <p>${escapeHtml(emptyDetail)}</p>
    </div>`;
  }
  return shown.map((verdict) => verdictRowHtml(state, verdict, showActions)).join("");
}
