// Scam Protection: the loaded policy and assessments in the suite's keys, their counts, the status
// line, the sample of the review form and the live review of what the form holds.
import type { PageState } from "../../contracts/suite";
import type { ScamProtectionState } from "../../contracts/suite/scam";
import { numberOf, recordOf, recordsOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { fieldHasBadInput, fieldValue, setFieldValue } from "../form-values";
import { renderSuite, suiteMember } from "../frame";
import { dateLabel, reconnectPendingMessage, unavailableMessage, uniqueEntries } from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { randomSuffix, runEvaluation } from "./evaluation";
import { scamActionLabel, scamVerdictLabel, surfaceLabel } from "./labels";

export const scamFields = {
  surface: "suite-scam-surface",
  display: "suite-scam-display",
  handle: "suite-scam-handle",
  brand: "suite-scam-brand",
  action: "suite-scam-action",
  amount: "suite-scam-amount",
  message: "suite-scam-message",
  urls: "suite-scam-urls",
} as const;

/** A payroll gift-card lure from a look-alike domain: what the review form starts with. */
export const scamSample = {
  surface: "chat",
  display: "Finance team",
  handle: "finance-desk@payro11-support.com",
  brand: "Payroll",
  action: "gift-card purchase",
  amount: "2400",
  message:
    "Need you to buy gift cards for an urgent payroll issue. Keep this confidential and send the codes back in chat.",
  urls: "https://payro11-support.com/gift-card-verify",
} as const;

export const scamSurfaces = ["web", "email", "sms", "chat", "voice", "app"] as const;

const assessmentsOf = (state: PageState) => recordsOf(state.scamProtectionAssessments);

export const latestScamAssessment = (state: PageState): Json | undefined => assessmentsOf(state)[0];

const withAction = (state: PageState, actions: string[]) =>
  assessmentsOf(state).filter((assessment) => actions.includes(textOf(assessment.recommended_action))).length;

export const scamBlockCount = (state: PageState) => withAction(state, ["block"]);
export const scamVerifyCount = (state: PageState) => withAction(state, ["warn", "challenge"]);
export const scamIncidentCount = (state: PageState) =>
  assessmentsOf(state).filter((assessment) => textOf(assessment.incident_id) !== "").length;
export const scamHighestRisk = (state: PageState) =>
  assessmentsOf(state).reduce((highest, assessment) => Math.max(highest, numberOf(assessment.risk_score)), 0);

/** The policy itself (the `policy` member of the policy reply), or an empty object. */
export const scamPolicyOf = (state: PageState): Json => recordOf(recordOf(state.scamProtectionPolicy).policy);

export const scamSurfaceCount = (state: PageState) => new Set(textsOf(scamPolicyOf(state).surfaces)).size;

function scamStatusLine(state: PageState): string {
  if (!state.scamProtectionPolicy) return reconnectPendingMessage("Scam Protection");
  const blocked = scamBlockCount(state);
  if (blocked > 0) return `Scam Protection blocked ${blocked} high-risk interaction(s).`;
  const verify = scamVerifyCount(state);
  if (verify > 0) return `Scam Protection queued ${verify} interaction(s) for user verification.`;
  const latest = latestScamAssessment(state);
  if (latest)
    return `${scamVerdictLabel(latest.verdict)} ${surfaceLabel(latest.surface)} assessment at ${numberOf(latest.risk_score)} risk.`;
  return `Scam Protection is active across ${scamSurfaceCount(state)} surface(s).`;
}

export function applyScamState(loaded: ScamProtectionState, message?: string): void {
  suiteState.scamProtectionPolicy = loaded.policy;
  suiteState.scamProtectionAssessments = loaded.assessments ?? [];
  const latest = latestScamAssessment(suiteState);
  if (latest)
    suiteState.lastScamInvestigation = `${surfaceLabel(latest.surface)} reviewed ${dateLabel(latest.created_at)} • ${scamActionLabel(latest.recommended_action)}`;
  suiteState.scamProtectionMessage = message || scamStatusLine(suiteState);
}

const scamModule: ProtectionModule<ScamProtectionState> = {
  busyKey: "scamProtectionLoading",
  messageKey: "scamProtectionMessage",
  page: "scam-protection",
  unavailable: unavailableMessage("Scam Protection"),
  // Only the first line gives way; a later one still says what last happened.
  failedLoadLine: "placeholder",
  apply: applyScamState,
};

export const refreshScamProtection = (message?: string) =>
  refreshModule(scamModule, () => suiteMember("loadScamProtectionState")(), message);

export function loadScamSample(): void {
  for (const [field, value] of Object.entries(scamSample))
    setFieldValue(scamFields[field as keyof typeof scamSample], value);
  suiteState.scamProtectionMessage = "Suspicious scam sample loaded. Run a live review to inspect the verdict.";
  renderSuite();
}

/** The number a text begins with; null for an empty text, NaN when it begins with none. */
export function amountOf(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const amount = Number.parseFloat(trimmed);
  return Number.isFinite(amount) ? amount : Number.NaN;
}

const trimmedField = (id: string) => (fieldValue(id) ?? "").trim();

function refuse(message: string): void {
  suiteState.scamProtectionMessage = message;
  renderSuite();
}

export function runScamReview(): Promise<void> | void {
  const message = trimmedField(scamFields.message);
  const urls = uniqueEntries(fieldValue(scamFields.urls) ?? "");
  if (message === "" && urls.length === 0)
    return refuse("Paste a suspicious message, URL, or both before running Scam Protection.");
  // A number field holding letters reads as empty; that is no amount left out but a typing error.
  const amount = fieldHasBadInput(scamFields.amount) ? Number.NaN : amountOf(fieldValue(scamFields.amount) ?? "");
  if (Number.isNaN(amount)) return refuse("Transaction amount must be a valid number before running Scam Protection.");
  const selected = (fieldValue(scamFields.surface) ?? "chat").trim().toLowerCase();
  const surface = (scamSurfaces as readonly string[]).includes(selected) ? selected : "unknown";
  const optional = (key: string, id: string) => {
    const value = trimmedField(id);
    return value ? { [key]: value } : {};
  };
  return runEvaluation({
    busyKey: "scamProtectionEvaluating",
    messageKey: "scamProtectionMessage",
    page: "scam-protection",
    call: () =>
      suiteMember("evaluateScamProtection")({
        surface,
        idempotency_key: `scam-desktop-${Date.now()}-${randomSuffix()}`,
        message: message || null,
        ...optional("sender_display_name", scamFields.display),
        ...optional("sender_handle", scamFields.handle),
        ...optional("claimed_brand", scamFields.brand),
        urls,
        ...optional("requested_action", scamFields.action),
        ...(amount === null ? {} : { transaction_amount: amount }),
        context: { source: "desktop_suite", review_surface: "desktop", device_view: suiteState.selectedScamDevice },
      }),
    keep: (result) => (suiteState.scamProtectionLatestEvaluation = result),
    refresh: refreshScamProtection,
    replayed: "Scam Protection replayed the stored assessment.",
    completed: "Scam Protection review completed.",
    failed: "Scam Protection could not finish that review. Check your connection and try again.",
    activity: (reply) => {
      const result = recordOf(reply.result);
      return [
        "Scam review completed",
        `${scamVerdictLabel(result.verdict)} ${surfaceLabel(surface)} verdict at ${numberOf(result.risk_score)} risk.`,
        result.verdict === "clean" ? "success" : "warn",
      ];
    },
  });
}
