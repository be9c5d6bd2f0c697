// Safe SMS: the loaded policy and events (newest first), the switch that stands in for the
// policy's flag, the summary lines other pages show, and the live analysis of a pasted message.
import type { PageState } from "../../contracts/suite";
import type { SafeSmsState } from "../../contracts/suite/scam";
import { isRecord, numberOf, recordOf, recordsOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { fieldValue } from "../form-values";
import { renderSuite, suiteMember } from "../frame";
import { reconnectPendingMessage, unavailableMessage } from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { randomSuffix, runEvaluation } from "./evaluation";
import { smsModeLabel, smsVerdictLabel } from "./labels";

export const smsFields = {
  platform: "suite-safe-sms-platform",
  sender: "suite-safe-sms-sender",
  display: "suite-safe-sms-display",
  message: "suite-safe-sms-message",
  urls: "suite-safe-sms-urls",
} as const;

const lookAlikeBankLink = "https://secure-bank-verify.example-login.net/device";

/** A one-time-code lure from a look-alike bank: what the analysis form starts with. */
export const smsSample = {
  platform: "ios",
  sender: "+44 7700 900123",
  display: "Bank Security",
  message: `Your account verification code is 846203. A new device tried to sign in. Verify now at ${lookAlikeBankLink} to avoid suspension.`,
  urls: lookAlikeBankLink,
} as const;

/** The `policy` member of the policy reply, or an empty object. */
export const smsPolicyOf = (state: PageState): Json => recordOf(recordOf(state.safeSmsPolicy).policy);

export const smsEventsOf = (state: PageState) => recordsOf(state.safeSmsEvents);

export const smsAssessmentOf = (event: Json | undefined): Json => recordOf(event?.assessment);

/** The policy's flag when it has one, else the local switch (also while no policy is loaded). */
export function isSafeSmsEnabled(state: PageState): boolean {
  const enabled = smsPolicyOf(state).enabled;
  return typeof enabled === "boolean" ? enabled : state.toggles.scam_protection_sms === true;
}

export function latestSmsEvent(state: PageState): Json | undefined {
  const event = recordOf(state.safeSmsLastEvaluation).event;
  return smsEventsOf(state)[0] ?? (isRecord(event) ? event : undefined);
}

export const smsSender = (event: Json) =>
  textOf(event.sender_display_name) || textOf(event.sender_handle) || textOf(event.device_id);

/** The policy's platforms, then those the events came from, each once in first-seen order. */
export function smsPlatforms(state: PageState): string[] {
  const names = [
    ...textsOf(smsPolicyOf(state).supports_platforms),
    ...smsEventsOf(state).map((event) => textOf(event.platform)),
  ];
  return [...new Set(names.filter((name) => name !== ""))];
}

export const smsVerdictCount = (state: PageState, verdict: string) =>
  smsEventsOf(state).filter((event) => smsAssessmentOf(event).verdict === verdict).length;
export const smsActionCount = (state: PageState, action: string) =>
  smsEventsOf(state).filter((event) => smsAssessmentOf(event).recommended_action === action).length;
export const smsIncidentCount = (state: PageState) =>
  smsEventsOf(state).filter((event) => textOf(event.incident_id) !== "").length;

export function safeSmsSummaryLine(state: PageState): string {
  const latest = latestSmsEvent(state);
  if (latest) return `${smsVerdictLabel(smsAssessmentOf(latest).verdict)} review for ${smsSender(latest)}.`;
  if (state.safeSmsPolicy) return `Production policy is ready for ${smsPlatforms(state).length} mobile platform(s).`;
  return "Review supported devices and recent text verdicts.";
}

const receivedOf = (event: Json) => textOf(event.received_at) || textOf(event.created_at);

export function applySafeSmsState(loaded: SafeSmsState, message?: string): void {
  suiteState.safeSmsPolicy = loaded.policy;
  suiteState.safeSmsEvents = [...(loaded.events ?? [])].sort((left, right) =>
    receivedOf(right).localeCompare(receivedOf(left)),
  );
  suiteState.toggles = { ...suiteState.toggles, scam_protection_sms: smsPolicyOf(suiteState).enabled === true };
  if (message) {
    suiteState.safeSmsMessage = message;
    return;
  }
  const latest = latestSmsEvent(suiteState);
  suiteState.safeSmsMessage = latest
    ? `${smsVerdictLabel(smsAssessmentOf(latest).verdict)} message from ${smsSender(latest)} scored ${numberOf(smsAssessmentOf(latest).risk_score)}% risk.`
    : suiteState.safeSmsPolicy
      ? `Safe SMS is synced in ${smsModeLabel(smsPolicyOf(suiteState).mode)} mode.`
      : reconnectPendingMessage("Safe SMS");
}

const safeSmsModule: ProtectionModule<SafeSmsState> = {
  busyKey: "safeSmsLoading",
  messageKey: "safeSmsMessage",
  page: "safe-sms",
  unavailable: unavailableMessage("Safe SMS"),
  // A failed load changes nothing: not the events, not the switch, not the line.
  failedLoadLine: "keep",
  apply: applySafeSmsState,
};

export const refreshSafeSms = (message?: string) =>
  refreshModule(safeSmsModule, () => suiteMember("loadSafeSmsState")(), message);

/** Split at commas and line breaks, trimmed, blanks and exact repeats dropped. */
export const parseSmsUrls = (text: string) => [
  ...new Set(
    text
      .split(/[,\r\n]/)
      .map((piece) => piece.trim())
      .filter(Boolean),
  ),
];

export function runSafeSmsAnalysis(): Promise<void> | void {
  const message = (fieldValue(smsFields.message) ?? "").trim();
  if (message === "") {
    suiteState.safeSmsMessage = "Paste a message before running Safe SMS analysis.";
    renderSuite();
    return;
  }
  const urls = parseSmsUrls(fieldValue(smsFields.urls) ?? "");
  const selected = fieldValue(smsFields.platform);
  const optional = (key: string, id: string) => {
    const value = (fieldValue(id) ?? "").trim();
    return value ? { [key]: value } : {};
  };
  return runEvaluation({
    busyKey: "safeSmsLoading",
    messageKey: "safeSmsMessage",
    page: "safe-sms",
    call: () =>
      suiteMember("evaluateSafeSms")({
        platform: selected === "android" || selected === "ios" ? selected : "unknown",
        ...optional("sender_handle", smsFields.sender),
        ...optional("sender_display_name", smsFields.display),
        message,
        urls,
        received_at: new Date().toISOString(),
        idempotency_key: `safe-sms-${Date.now()}-${randomSuffix()}`,
        metadata: { source: "desktop_suite", review_surface: "desktop" },
      }),
    keep: (result) => (suiteState.safeSmsLastEvaluation = result),
    refresh: refreshSafeSms,
    replayed: "Safe SMS replayed the stored assessment.",
    completed: "Safe SMS analysis completed.",
    failed: "Safe SMS could not finish that review. Check your connection and try again.",
    activity: (reply) => {
      const event = recordOf(reply.event);
      const assessment = smsAssessmentOf(event);
      const who = textOf(event.sender_handle) || textOf(event.device_id);
      return [
        "Safe SMS analysis completed",
        `${smsVerdictLabel(assessment.verdict)} verdict at ${numberOf(assessment.risk_score)}% risk for ${who}.`,
        assessment.verdict === "clean" ? "success" : "warn",
      ];
    },
  });
}
