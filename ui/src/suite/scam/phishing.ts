// Phishing Protection: the loaded policy and assessments, their counts, the status line, the
// latest verdict, and the live evaluation of what the form holds.
import type { PageState } from "../../contracts/suite";
import type { PhishingProtectionState } from "../../contracts/suite/scam";
import { isRecord, numberOf, recordOf, recordsOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { fieldValue } from "../form-values";
import { renderSuite, suiteMember } from "../frame";
import { randomId, reconnectPendingMessage, unavailableMessage } from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { runEvaluation } from "./evaluation";
import { phishingSurfaceLabel, phishingVerdictLabel } from "./labels";

export const phishingFields = {
  surface: "suite-phishing-surface",
  sender: "suite-phishing-sender",
  display: "suite-phishing-display",
  reply: "suite-phishing-reply",
  subject: "suite-phishing-subject",
  body: "suite-phishing-body",
  links: "suite-phishing-links",
} as const;

/** A password-reset lure from a look-alike vendor: what the evaluation form starts with. */
export const phishingSample = {
  sender: "security@rnicrosoft-support.com",
  display: "Microsoft Security Team",
  reply: "reset@account-rnicrosoft-reset.net",
  subject: "Urgent password reset required",
  body: "We detected unusual activity on your account. Verify your password immediately to avoid suspension.",
  links: "https://login-rnicrosoft-verify.com/reset|Verify account",
} as const;

export const defaultPhishingSurfaces = ["web", "email", "chat"];

const assessmentsOf = (state: PageState) => recordsOf(state.phishingProtectionAssessments);

const withAction = (state: PageState, actions: string[]) =>
  assessmentsOf(state).filter((assessment) => actions.includes(textOf(assessment.action))).length;

export const phishingBlockCount = (state: PageState) => withAction(state, ["block"]);
export const phishingReviewCount = (state: PageState) => withAction(state, ["warn", "step_up"]);
export const phishingIncidentCount = (state: PageState) =>
  assessmentsOf(state).filter((assessment) => textOf(assessment.incident_id) !== "").length;
export const phishingHighestRisk = (state: PageState) =>
  assessmentsOf(state).reduce((highest, assessment) => Math.max(highest, numberOf(assessment.risk_score)), 0);

/** The surface names the policy lists, each once. */
export const phishingSurfaces = (state: PageState) => [
  ...new Set(textsOf(recordOf(state.phishingProtectionPolicy).surfaces)),
];
export const phishingSurfaceCount = (state: PageState) => phishingSurfaces(state).length;

/** The last evaluation from this page with its assessment laid flat, else the newest assessment. */
export function latestPhishingVerdict(state: PageState): Json | undefined {
  const evaluation = recordOf(state.phishingProtectionLatestEvaluation);
  const scored = evaluation.assessment;
  if (isRecord(scored)) {
    const keep = (source: Json, keys: string[]) => Object.fromEntries(keys.map((key) => [key, source[key]]));
    return {
      ...keep(evaluation, ["id", "surface", "message_id", "incident_id", "created_at"]),
      ...keep(scored, ["risk_score", "verdict", "action", "confidence", "reasons", "top_signals"]),
    };
  }
  return assessmentsOf(state)[0];
}

function phishingStatusLine(state: PageState): string {
  if (!state.phishingProtectionPolicy) return reconnectPendingMessage("Phishing Protection");
  const blocked = phishingBlockCount(state);
  if (blocked > 0) return `Phishing Protection blocked ${blocked} high-risk verdict(s).`;
  const review = phishingReviewCount(state);
  if (review > 0) return `Phishing Protection queued ${review} assessment(s) for review.`;
  const latest = latestPhishingVerdict(state);
  if (latest)
    return `${phishingVerdictLabel(latest.verdict)} ${phishingSurfaceLabel(latest.surface)} assessment at ${numberOf(latest.risk_score)} risk.`;
  return `Phishing Protection is active across ${phishingSurfaceCount(state)} surface(s).`;
}

export function applyPhishingState(loaded: PhishingProtectionState, message?: string): void {
  suiteState.phishingProtectionPolicy = loaded.policy;
  suiteState.phishingProtectionAssessments = loaded.assessments ?? [];
  suiteState.phishingProtectionMessage = message || phishingStatusLine(suiteState);
}

const phishingModule: ProtectionModule<PhishingProtectionState> = {
  busyKey: "phishingProtectionLoading",
  messageKey: "phishingProtectionMessage",
  page: "phishing-protection",
  unavailable: unavailableMessage("Phishing Protection"),
  // The line is restored with the suite, so only an empty one gives way.
  failedLoadLine: "empty",
  apply: applyPhishingState,
};

export const refreshPhishingProtection = (message?: string) =>
  refreshModule(phishingModule, () => suiteMember("loadPhishingProtectionState")(), message);

/**
 * "url|text" lines: the text before the first bar is the address, the rest (further bars kept)
 * its display text, null when empty; lines without an address are dropped.
 */
export function parseLinkLines(text: string): { url: string; display_text: string | null }[] {
  return text
    .split(/\r?\n|\r/)
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .flatMap((line) => {
      const bar = line.indexOf("|");
      const url = (bar < 0 ? line : line.slice(0, bar)).trim();
      const display = bar < 0 ? "" : line.slice(bar + 1).trim();
      return url ? [{ url, display_text: display || null }] : [];
    });
}

const trimmedField = (id: string) => (fieldValue(id) ?? "").trim();

export function runPhishingEvaluation(): Promise<void> | void {
  const subject = trimmedField(phishingFields.subject);
  const body = fieldValue(phishingFields.body) ?? "";
  const address = trimmedField(phishingFields.sender);
  if (subject === "" && body === "" && address === "") {
    suiteState.phishingProtectionMessage =
      "Provide a phishing subject, body, or sender before running Phishing Protection.";
    renderSuite();
    return;
  }
  const links = parseLinkLines(fieldValue(phishingFields.links) ?? "");
  const selected = fieldValue(phishingFields.surface);
  const parts = {
    address,
    display_name: trimmedField(phishingFields.display),
    reply_to: trimmedField(phishingFields.reply),
  };
  const sender = Object.fromEntries(Object.entries(parts).filter(([, value]) => value !== ""));
  return runEvaluation({
    busyKey: "phishingProtectionLoading",
    messageKey: "phishingProtectionMessage",
    page: "phishing-protection",
    call: () =>
      suiteMember("evaluatePhishingProtection")({
        surface: selected === "chat" || selected === "email" ? selected : "web",
        idempotency_key: `desktop-phishing-${Date.now()}`,
        message_id: randomId("phish-msg"),
        ...(Object.keys(sender).length > 0 ? { sender } : {}),
        ...(subject ? { subject } : {}),
        ...(body ? { body } : {}),
        links,
      }),
    keep: (result) => (suiteState.phishingProtectionLatestEvaluation = result),
    refresh: refreshPhishingProtection,
    replayed: "Phishing Protection replayed the stored assessment.",
    completed: "Phishing Protection evaluation completed.",
    failed: "Phishing Protection could not finish that check. Check your connection and try again.",
    activity: (reply) => {
      const assessment = recordOf(reply.assessment);
      return [
        "Phishing Protection evaluation completed",
        `${phishingVerdictLabel(assessment.verdict)} verdict at ${numberOf(assessment.risk_score)} risk.`,
        assessment.verdict === "allow" ? "success" : "warn",
      ];
    },
  });
}
