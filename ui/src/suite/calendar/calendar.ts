// Secure Calendar: the loaded policy and assessments in the suite's keys, the status line, the
// three policy changes, and the live evaluation of the invitation typed into the page's form.
import type { PageState } from "../../contracts/suite";
import type { SecureCalendarEvaluateRequest, SecureCalendarState } from "../../contracts/suite/calendar";
import { numberOf, recordOf, textOf, type Json } from "../../frame/json-fields";
import { fieldChecked, fieldValue, setFieldChecked, setFieldValue } from "../form-values";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { byTextDescending, reconnectPendingMessage, unavailableMessage, uniqueEntries } from "../helpers";
import { changeModule, refreshModule, type ChangeOutcome, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { calendarVerdictLabel } from "./labels";

export const calendarFields = {
  provider: "suite-secure-calendar-provider",
  organizer: "suite-secure-calendar-organizer",
  display: "suite-secure-calendar-display",
  reply: "suite-secure-calendar-reply",
  title: "suite-secure-calendar-title",
  location: "suite-secure-calendar-location",
  visibility: "suite-secure-calendar-visibility",
  authenticated: "suite-secure-calendar-authenticated",
  description: "suite-secure-calendar-description",
  attendees: "suite-secure-calendar-attendees",
  links: "suite-secure-calendar-links",
} as const;

/** The organisation's own mail domain: attendees there are not external. */
export const ownMailDomain = "acme-corp.com";

const lookAlikeLogin = "https://rnicrosoft-login.com/verify";
const sampleLocation = "https://meet.example.com/check";

/** A lure from a look-alike sender carrying a leaked key: what the form starts with. */
export const sampleInvitation = {
  provider: "google_workspace",
  organizer: "alerts@rnicrosoft-security.com",
  display: "Microsoft Security Team",
  reply: "verify@account-rnicrosoft.net",
  title: "URGENT: Verify your account immediately",
  location: sampleLocation,
  visibility: "public",
  authenticated: false,
  description: `Login now at ${lookAlikeLogin} to avoid suspension.\n-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkq...\n-----END PRIVATE KEY-----`,
  attendees: [`cfo@${ownMailDomain}`, "partner@vendor-mail.net", "assistant@external-board.org"].join("\n"),
  links: [lookAlikeLogin, sampleLocation].join("\n"),
} as const;

/** The policy itself (the `policy` member of the policy reply), or an empty object. */
export const calendarPolicyOf = (state: PageState): Json => recordOf(recordOf(state.secureCalendarPolicy).policy);

const isFlagged = (verdict: string) => verdict === "malicious" || verdict === "suspicious";

function calendarStatusLine(state: PageState): string {
  if (!state.secureCalendarPolicy) return reconnectPendingMessage("Secure Calendar");
  const assessments = state.secureCalendarAssessments;
  const flagged = assessments.filter((assessment) => isFlagged(assessment.verdict)).length;
  if (flagged > 0) return `Secure Calendar flagged ${flagged} risky invite(s) recently.`;
  const linked = assessments.filter((assessment) => assessment.incident_id !== "").length;
  if (linked > 0) return `Secure Calendar linked ${linked} invite(s) to incidents.`;
  return calendarPolicyOf(state).enabled === true
    ? "Secure Calendar is synced and ready for live invite review."
    : "Secure Calendar is currently paused for this account.";
}

export function applySecureCalendarState(loaded: SecureCalendarState, message?: string): void {
  suiteState.secureCalendarPolicy = loaded.policy;
  suiteState.secureCalendarAssessments = byTextDescending(loaded.assessments, (assessment) => assessment.created_at);
  suiteState.secureCalendarMessage = message || calendarStatusLine(suiteState);
}

const calendarModule: ProtectionModule<SecureCalendarState> = {
  busyKey: "secureCalendarLoading",
  messageKey: "secureCalendarMessage",
  page: "secure-calendar",
  unavailable: unavailableMessage("Secure Calendar"),
  couldNotSave: "Secure Calendar could not save that update. Check your connection and try again.",
  // A failed load leaves the policy, the assessments and the line as they were.
  failedLoadLine: "keep",
  apply: applySecureCalendarState,
};

export const refreshSecureCalendar = (message?: string) =>
  refreshModule(calendarModule, () => suiteMember("loadSecureCalendarState")(), message);

const runSecureCalendarAction = (operation: () => Promise<SecureCalendarState>, outcome: ChangeOutcome) =>
  changeModule(calendarModule, operation, outcome);

export function toggleSecureCalendar() {
  const enabled = calendarPolicyOf(suiteState).enabled === true;
  return runSecureCalendarAction(
    () => suiteMember("setSecureCalendarEnabled")(!enabled),
    enabled
      ? {
          message: "Secure Calendar protection paused.",
          title: "Secure Calendar paused",
          detail: "Invite screening was paused for this desktop account.",
          tone: "info",
        }
      : {
          message: "Secure Calendar protection enabled.",
          title: "Secure Calendar enabled",
          detail: "Invite screening is now active for this desktop account.",
        },
  );
}

export function adjustCalendarThresholds(direction: "tighten" | "relax") {
  const tighten = direction === "tighten";
  return runSecureCalendarAction(() => suiteMember("adjustSecureCalendarThresholds")(direction), {
    message: tighten ? "Secure Calendar thresholds tightened." : "Secure Calendar thresholds relaxed.",
    title: tighten ? "Secure Calendar thresholds tightened" : "Secure Calendar thresholds relaxed",
    detail: tighten
      ? "Secure Calendar now flags lower-risk invites for review on this desktop account."
      : "Secure Calendar now requires higher risk before warnings and blocks trigger.",
    tone: "info",
  });
}

export function toggleCalendarReputation() {
  const on = recordOf(calendarPolicyOf(suiteState).controls).reputation_correlation === true;
  return runSecureCalendarAction(() => suiteMember("toggleSecureCalendarReputationCorrelation")(), {
    message: on
      ? "Secure Calendar reputation correlation disabled."
      : "Secure Calendar reputation correlation enabled.",
    title: "Secure Calendar reputation updated",
    detail: on
      ? "IOC and reputation matches are no longer folded into invite scoring."
      : "IOC and reputation matches now contribute to invite scoring.",
    tone: on ? "info" : "success",
  });
}

export function loadSecureCalendarSample(): void {
  const { authenticated, ...texts } = sampleInvitation;
  for (const [field, value] of Object.entries(texts)) setFieldValue(calendarFields[field as keyof typeof texts], value);
  setFieldChecked(calendarFields.authenticated, authenticated);
  suiteState.secureCalendarMessage = "Suspicious sample loaded. Run Secure Calendar evaluation to inspect the verdict.";
  renderSuite();
}

const trimmedField = (id: string) => (fieldValue(id) ?? "").trim();

/** The evaluate request from the form as it stands, or null when organizer or title is missing. */
export function calendarEvaluateRequest(device: string): SecureCalendarEvaluateRequest | null {
  const organizer = trimmedField(calendarFields.organizer);
  const title = trimmedField(calendarFields.title);
  if (!organizer || !title) return null;
  const visibility = fieldValue(calendarFields.visibility);
  const optional = (key: string, value: string) => (value ? { [key]: value } : {});
  const ownSuffix = `@${ownMailDomain}`;
  return {
    provider: fieldValue(calendarFields.provider) ?? "google_workspace",
    organizer_email: organizer,
    ...optional("organizer_display_name", trimmedField(calendarFields.display)),
    ...optional("organizer_reply_to", trimmedField(calendarFields.reply)),
    organizer_domain_authenticated: fieldChecked(calendarFields.authenticated),
    title,
    ...optional("description", fieldValue(calendarFields.description) ?? ""),
    ...optional("location", trimmedField(calendarFields.location)),
    visibility: visibility === "private" || visibility === "public" ? visibility : "default",
    attendees: uniqueEntries(fieldValue(calendarFields.attendees) ?? "").map((email) => ({
      email,
      role: "required",
      response_status: "needs_action",
      external: !email.toLowerCase().endsWith(ownSuffix),
    })),
    links: uniqueEntries(fieldValue(calendarFields.links) ?? "").map((url) => ({ url, text: null })),
    metadata: { source: "desktop_suite", device_view: device },
  };
}

export async function runSecureCalendarEvaluation(): Promise<void> {
  const request = calendarEvaluateRequest(suiteState.selectedScamDevice);
  if (!request) {
    suiteState.secureCalendarMessage = "Provide an organizer email and invite title before running Secure Calendar.";
    renderSuite();
    return;
  }
  suiteState.secureCalendarEvaluating = true;
  renderSuite();
  try {
    const reply = recordOf(await suiteMember("evaluateSecureCalendar")(request));
    suiteState.secureCalendarLatestEvaluation = reply;
    await refreshSecureCalendar(
      reply.idempotent_replay === true
        ? "Secure Calendar replayed the stored invite assessment."
        : "Secure Calendar invite evaluated.",
    );
    const result = recordOf(reply.result);
    logActivity(
      "Secure Calendar review complete",
      `${calendarVerdictLabel(result.verdict)} verdict at ${numberOf(result.risk_score)} risk for ${request.organizer_email}.`,
      textOf(result.verdict) === "clean" ? "success" : "warn",
      "secure-calendar",
    );
  } catch {
    suiteState.secureCalendarMessage =
      "Secure Calendar could not finish that check. Check your connection and try again.";
  }
  suiteState.secureCalendarEvaluating = false;
  renderSuite();
}
