// Scam protection, phishing protection, Safe SMS and Safe Email: each loads its policy and recent
// verdicts at once, and shapes the one request its evaluator takes from what the page read.
import type {
  EmailAnalysisInput,
  EmailAnalysisRequest,
  EmailAuthResult,
  PhishingEvaluationInput,
  SafeSmsAnalysisInput,
  ScamReviewInput,
  ScamSuiteMembers,
} from "../contracts/suite/scam";
import { desktopDeviceId } from "../dashboard/account";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { isRecord, listOf, recordOf, recordsOf, type Json } from "../frame/json-fields";
import { frameState } from "../frame/state";
import { trimmedText } from "./shaping";

/** A reply with nothing in it counts as no policy. */
function policyReply(reply: unknown): Json | null {
  return isRecord(reply) && Object.keys(reply).length > 0 ? reply : null;
}

/** The policy and the named list, asked for together; either failing fails the load. */
async function loadPair(policyCommand: string, listCommand: string, listKey: string) {
  const [policy, list] = await Promise.all([invokeCommand(policyCommand), invokeCommand(listCommand)]);
  return { policy: policyReply(policy), list: recordsOf(recordOf(list)[listKey]) };
}

/** The members whose trimmed text is not empty, in the order given. */
function trimmedMembers(values: Record<string, unknown>): Record<string, string> {
  const kept: Record<string, string> = {};
  for (const [key, value] of Object.entries(values)) {
    const text = trimmedText(value);
    if (text !== "") kept[key] = text;
  }
  return kept;
}

const trimmedList = (values: unknown) =>
  listOf(values)
    .map(trimmedText)
    .filter((text) => text !== "");

const desktopMetadata = () => ({
  source: "desktop_suite",
  submitted_from: "desktop",
  app_version: frameState.currentAppVersion,
});

export function scamEvaluationRequest(review: ScamReviewInput): Json {
  const texts = (keys: (keyof ScamReviewInput)[]) =>
    trimmedMembers(Object.fromEntries(keys.map((key) => [key, review[key]])));
  const amount = review.transaction_amount;
  const context = recordOf(review.context);
  return {
    surface: trimmedText(review.surface) || "unknown",
    ...texts(["idempotency_key", "message", "sender_display_name", "sender_handle", "claimed_brand"]),
    urls: trimmedList(review.urls),
    ...texts(["requested_action"]),
    ...(typeof amount === "number" && Number.isFinite(amount) ? { transaction_amount: amount } : {}),
    ...(Object.keys(context).length > 0 ? { context } : {}),
  };
}

export function phishingEvaluationRequest(evaluation: PhishingEvaluationInput): Json {
  const sender = evaluation.sender ? trimmedMembers(evaluation.sender) : {};
  const links = recordsOf(evaluation.links).flatMap((link) => {
    const url = trimmedText(link.url);
    const display = trimmedText(link.display_text);
    return url ? [display ? { url, display_text: display } : { url }] : [];
  });
  return {
    surface: evaluation.surface,
    ...trimmedMembers({ idempotency_key: evaluation.idempotency_key, message_id: evaluation.message_id }),
    // A sender with nothing left in it says no more than none.
    ...(Object.keys(sender).length > 0 ? { sender } : {}),
    ...trimmedMembers({ subject: evaluation.subject }),
    ...(typeof evaluation.body === "string" ? { body: evaluation.body } : {}),
    links,
    metadata: { ...desktopMetadata(), ...recordOf(evaluation.metadata) },
  };
}

/** The most URLs one message may carry to the evaluator. */
export const maxSmsUrls = 20;

export function safeSmsEvaluationRequest(analysis: SafeSmsAnalysisInput, now = new Date()): Json {
  return {
    device_id: trimmedText(analysis.device_id) || desktopDeviceId(),
    platform: trimmedText(analysis.platform) || "unknown",
    ...trimmedMembers({
      sender_handle: analysis.sender_handle,
      sender_display_name: analysis.sender_display_name,
    }),
    message: trimmedText(analysis.message),
    urls: [...new Set(trimmedList(analysis.urls))].slice(0, maxSmsUrls),
    metadata: { ...desktopMetadata(), ...recordOf(analysis.metadata) },
    received_at: trimmedText(analysis.received_at) || now.toISOString(),
    ...trimmedMembers({ idempotency_key: analysis.idempotency_key }),
  };
}

const authResults: readonly EmailAuthResult[] = ["pass", "fail", "softfail", "neutral", "temperror", "permerror"];

export const authResult = (value: unknown): EmailAuthResult =>
  authResults.includes(value as EmailAuthResult) ? (value as EmailAuthResult) : "none";

export function emailAnalysisRequest(analysis: EmailAnalysisInput): EmailAnalysisRequest {
  return {
    direction: analysis.direction,
    sender: {
      email: analysis.senderEmail,
      display_name: analysis.senderDisplayName || null,
      reply_to: analysis.replyTo || null,
    },
    subject: analysis.subject,
    body_text: analysis.bodyText,
    authentication: {
      spf: authResult(analysis.spf),
      dkim: authResult(analysis.dkim),
      dmarc: authResult(analysis.dmarc),
    },
    links: analysis.links,
    attachments: analysis.attachments,
  };
}

provideSuiteApi({
  loadScamProtectionState: async () => {
    const { policy, list } = await loadPair(
      "agent_scam_protection_policy",
      "agent_scam_protection_assessments",
      "assessments",
    );
    return { policy, assessments: list };
  },
  evaluateScamProtection: (review) =>
    invokeCommand("agent_scam_protection_evaluate", { request: scamEvaluationRequest(review) }),
  loadPhishingProtectionState: async () => {
    const { policy, list } = await loadPair(
      "agent_phishing_protection_policy",
      "agent_phishing_protection_assessments",
      "assessments",
    );
    return { policy, assessments: list };
  },
  evaluatePhishingProtection: (evaluation) =>
    invokeCommand("agent_phishing_protection_evaluate", { request: phishingEvaluationRequest(evaluation) }),
  loadSafeSmsState: async () => {
    const { policy, list } = await loadPair("agent_safe_sms_policy", "agent_safe_sms_events", "events");
    return { policy, events: list };
  },
  evaluateSafeSms: (analysis) =>
    invokeCommand("agent_safe_sms_evaluate", { request: safeSmsEvaluationRequest(analysis) }),
  loadEmailSecurityState: async () => {
    const { policy, list } = await loadPair(
      "agent_email_security_policy",
      "agent_email_security_assessments",
      "assessments",
    );
    return { policy, assessments: list };
  },
  analyzeEmailSecurity: (analysis) =>
    invokeCommand("agent_email_security_analyze", { request: emailAnalysisRequest(analysis) }),
} satisfies ScamSuiteMembers);
