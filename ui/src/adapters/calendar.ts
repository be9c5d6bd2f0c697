// The secure calendar: the policy and the screened invitations loaded at once, policy changes as
// read-modify-write of exactly the members this interface knows with the thresholds kept apart,
// and one invitation sent for a live evaluation.
import type {
  CalendarSuiteMembers,
  SecureCalendarAssessment,
  SecureCalendarEvaluateRequest,
  SecureCalendarLinkAssessment,
  SecureCalendarState,
} from "../contracts/suite/calendar";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { recordOf, recordOrNull, pickMembers, recordsOf, shapeRecord, type Json } from "../frame/json-fields";
import { policyEditor } from "./policy-change";

const linkRecord = (entry: unknown): SecureCalendarLinkAssessment =>
  shapeRecord(entry, {
    domain: "text",
    url: "text",
    verdict: "text",
    action: "text",
    risk_score: "number",
    categories: "texts",
  });

const assessmentRecord = (entry: Json): SecureCalendarAssessment => ({
  ...shapeRecord(entry, {
    created_at: "text",
    provider: "text",
    organizer_domain: "text",
    verdict: "text",
    recommended_action: "text",
    severity: "text",
    risk_score: "number",
    incident_id: "text",
    link_count: "number",
    attendee_count: "number",
    reasons: "texts",
  }),
  data_leak_findings: recordsOf(entry.data_leak_findings),
  link_assessments: recordsOf(entry.link_assessments).map(linkRecord),
});

async function loadSecureCalendarState(): Promise<SecureCalendarState> {
  const [policy, events] = await Promise.all([
    invokeCommand("agent_secure_calendar_policy"),
    invokeCommand("agent_secure_calendar_events"),
  ]);
  return {
    policy: recordOrNull(policy),
    assessments: recordsOf(recordOf(events).assessments).map(assessmentRecord),
  };
}

/** The members of the policy this interface handles, in their order; every other one is dropped. */
export function normalizeSecureCalendarPolicy(policy: unknown): Json {
  const source = recordOf(policy);
  return {
    enabled: source.enabled,
    capability_id: source.capability_id,
    entitlement: pickMembers(source.entitlement, [
      "antivirus_tier",
      "scam_protection_enabled",
      "web_reputation_enabled",
    ]),
    controls: pickMembers(source.controls, [
      "malicious_link_scanning",
      "invite_spoofing_detection",
      "sensitive_data_leak_detection",
      "reputation_correlation",
    ]),
    thresholds: pickMembers(source.thresholds, ["warn", "block"]),
    outcomes: { ...recordOf(source.outcomes) },
    submission_limits: pickMembers(source.submission_limits, ["window_minutes", "max_submissions_per_window"]),
  };
}

const thresholdValue = (value: unknown) => {
  const number = typeof value === "number" ? value : Number.NaN;
  return Number.isFinite(number) ? Math.min(100, Math.max(0, Math.round(number))) : 0;
};

/** Whole scores within 0..100, block at least 10 above warn: block rises, else warn gives way. */
export function enforceCalendarThresholdGap(policy: Json): Json {
  const thresholds = recordOf(policy.thresholds);
  let warn = thresholdValue(thresholds.warn);
  let block = thresholdValue(thresholds.block);
  if (block - warn < 10) {
    if (warn + 10 <= 100) block = warn + 10;
    else warn = Math.max(0, block - 10);
  }
  return { ...policy, thresholds: { ...thresholds, warn, block } };
}

const calendarPolicy = policyEditor(
  { read: "agent_secure_calendar_policy", update: "agent_secure_calendar_policy_update" },
  loadSecureCalendarState,
);

const updateSecureCalendarPolicy = (change: (policy: Json) => Json) =>
  calendarPolicy.change((policy) =>
    enforceCalendarThresholdGap(normalizeSecureCalendarPolicy(change(normalizeSecureCalendarPolicy(policy)))),
  );

function movedThresholds(policy: Json, delta: number): Json {
  const thresholds = recordOf(policy.thresholds);
  const moved = (value: unknown) => (typeof value === "number" ? value + delta : value);
  return { ...policy, thresholds: { ...thresholds, warn: moved(thresholds.warn), block: moved(thresholds.block) } };
}

provideSuiteApi({
  loadSecureCalendarState,
  setSecureCalendarEnabled: (enabled: boolean) =>
    updateSecureCalendarPolicy((policy) => ({ ...policy, enabled: enabled === true })),
  adjustSecureCalendarThresholds: (direction: string) =>
    updateSecureCalendarPolicy((policy) => movedThresholds(policy, direction === "tighten" ? -5 : 5)),
  toggleSecureCalendarReputationCorrelation: () =>
    updateSecureCalendarPolicy((policy) => {
      const controls = recordOf(policy.controls);
      return { ...policy, controls: { ...controls, reputation_correlation: controls.reputation_correlation !== true } };
    }),
  evaluateSecureCalendar: (request: SecureCalendarEvaluateRequest) =>
    invokeCommand("agent_secure_calendar_evaluate", { request }),
} satisfies CalendarSuiteMembers);
