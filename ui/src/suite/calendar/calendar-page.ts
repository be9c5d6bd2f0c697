// The Secure Calendar page.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { SecureCalendarAssessment } from "../../contracts/suite/calendar";
import { numberOf, recordOf, recordsOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, escapeHtml, refreshButtonHtml } from "../helpers";
import {
  badge,
  checkField,
  emptyCard,
  factRow,
  inputField,
  isNotCurrent,
  listCard,
  listRow,
  notCurrentClass,
  notCurrentRow,
  pageHead,
  rowsOrEmpty,
  selectField,
  textAreaField,
} from "../page-parts";
import { calendarFields, calendarPolicyOf, sampleInvitation } from "./calendar";
import {
  calendarActionLabel,
  calendarLeakTypeLabel,
  calendarProviderLabel,
  calendarSeverityLabel,
  calendarSignalLabel,
  calendarVerdictLabel,
} from "./labels";

const tag = (text: string) => `<span class="suite-muted">${escapeHtml(text)}</span>`;
const reasonsText = (reasons: readonly string[]) => reasons.join(" • ") || "No reasons recorded.";
const riskLine = (verdict: unknown, action: unknown, risk: unknown) =>
  `${calendarVerdictLabel(verdict)} · ${calendarActionLabel(action)} · ${numberOf(risk)}% risk`;
const senderOf = (assessment: SecureCalendarAssessment) =>
  assessment.organizer_domain || calendarProviderLabel(assessment.provider);

function statusCard(state: PageState, policy: Json, latest: SecureCalendarAssessment | undefined): string {
  const assessments = state.secureCalendarAssessments;
  const thresholds = recordOf(policy.thresholds);
  const version = recordOf(state.secureCalendarPolicy).version;
  const count = (test: (assessment: SecureCalendarAssessment) => boolean) => String(assessments.filter(test).length);
  return `<article class="suite-card">
    <h3>${escapeHtml(state.secureCalendarMessage)}</h3>
    <p class="suite-muted">${escapeHtml(
      state.secureCalendarPolicy
        ? `Policy v${typeof version === "number" || typeof version === "string" ? version : 1} · warn ${numberOf(thresholds.warn)} · block ${numberOf(thresholds.block)}`
        : "Policy details will appear after Desktop Protection reconnects.",
    )}</p>
    <div class="suite-illustration">${escapeHtml(latest ? String(latest.risk_score) : "CAL")}</div>
    ${factRow("Assessments", String(assessments.length))}
    ${factRow(
      "Flagged",
      count((entry) => entry.verdict === "malicious" || entry.verdict === "suspicious"),
    )}
    ${factRow(
      "Blocked",
      count((entry) => entry.recommended_action === "block"),
    )}
    ${factRow(
      "Incidents",
      count((entry) => entry.incident_id !== ""),
    )}
  </article>`;
}

function latestInviteCard(latest: SecureCalendarAssessment | undefined): string {
  if (!latest) {
    return listCard(
      "Latest invite",
      "Idle",
      emptyCard(
        "IDLE",
        "No Secure Calendar verdict yet",
        "Run a live evaluation to populate risky invite history on this Mac.",
      ),
    );
  }
  const links = latest.link_assessments
    .slice(0, 3)
    .map((link) =>
      listRow(
        link.domain || link.url,
        [riskLine(link.verdict, link.action, link.risk_score), link.categories.join(", ") || "No categories"],
        "",
      ),
    );
  return listCard(
    "Latest invite",
    calendarVerdictLabel(latest.verdict),
    listRow(
      senderOf(latest),
      [
        riskLine(latest.verdict, latest.recommended_action, latest.risk_score),
        `${latest.link_count} link(s) · ${latest.attendee_count} attendee(s) · ${latest.data_leak_findings.length} leak finding(s)`,
      ],
      badge(calendarSeverityLabel(latest.severity), latest.verdict === "clean"),
    ) +
      listRow("Reasons", [reasonsText(latest.reasons)], tag(latest.incident_id ? "Incident linked" : "No incident")) +
      links.join(""),
  );
}

function policyControlsCard(state: PageState, policy: Json): string {
  const locked = state.secureCalendarLoading || state.secureCalendarPolicy === null;
  const enabled = policy.enabled === true;
  const thresholds = recordOf(policy.thresholds);
  const hasThresholds = typeof thresholds.warn === "number" && typeof thresholds.block === "number";
  const reputation = recordOf(policy.controls).reputation_correlation === true;
  const button = (action: string, label: string) => actionButtonHtml(action, label, "suite-mini-btn", {}, locked);
  return listCard(
    "Policy controls",
    enabled ? "Active" : "Paused",
    listRow(
      "Invite screening",
      [
        enabled
          ? "Screening is active for new invite assessments."
          : "Screening is paused until protection is re-enabled.",
      ],
      button("secure-calendar-toggle", enabled ? "Pause" : "Enable"),
    ) +
      listRow(
        "Threshold profile",
        [
          hasThresholds
            ? `Warn at ${thresholds.warn} and block at ${thresholds.block}.`
            : "Thresholds will appear after the next refresh.",
        ],
        button("secure-calendar-tighten", "Tighten") + button("secure-calendar-relax", "Relax"),
      ) +
      listRow(
        "Reputation correlation",
        [
          reputation
            ? "IOC blocklists and cached reputation matches contribute to scoring."
            : "Invite scoring is currently running without reputation correlation.",
        ],
        button("secure-calendar-toggle-reputation", reputation ? "Disable" : "Enable"),
      ),
  );
}

function guardrailsCard(state: PageState, policy: Json): string {
  const loaded = state.secureCalendarPolicy !== null;
  const controls = recordOf(policy.controls);
  const limits = recordOf(policy.submission_limits);
  const entitlement = recordOf(policy.entitlement);
  const onOff = (flag: unknown) => (flag === true ? "on" : "off");
  const signals = [
    controls.malicious_link_scanning,
    controls.invite_spoofing_detection,
    controls.sensitive_data_leak_detection,
    controls.reputation_correlation,
  ].filter((flag) => flag === true).length;
  const max = numberOf(limits.max_submissions_per_window);
  const window = numberOf(limits.window_minutes);
  const tier = textOf(entitlement.antivirus_tier);
  return listCard(
    "Guardrails",
    loaded ? `${signals}/4 signals` : "Waiting for sync",
    listRow(
      "Signal coverage",
      [
        loaded
          ? `Links ${onOff(controls.malicious_link_scanning)} · Spoofing ${onOff(controls.invite_spoofing_detection)} · Leak detection ${onOff(controls.sensitive_data_leak_detection)}`
          : "Signal controls are unavailable until policy sync completes.",
      ],
      tag(String(signals)),
    ) +
      listRow(
        "Submission limits",
        [loaded ? `${max} checks every ${window} minute(s).` : "Submission limits are waiting on policy sync."],
        tag(loaded ? `${max}/${window}m` : "--"),
      ) +
      listRow(
        "Shared entitlements",
        [
          loaded
            ? `${tier} AV tier · Scam Protection ${onOff(entitlement.scam_protection_enabled)} · Web reputation ${onOff(entitlement.web_reputation_enabled)}`
            : "Entitlement information is waiting on policy sync.",
        ],
        tag(loaded ? tier || "--" : "--"),
      ),
  );
}

function evaluationForm(state: PageState): string {
  const sample = sampleInvitation;
  const busy = state.secureCalendarEvaluating || state.secureCalendarLoading;
  return `<article class="suite-card">
    <h3>Run live evaluation</h3>
    <p class="suite-muted">Submit an invite through the production Secure Calendar evaluator and review the decision immediately.</p>
    <div class="suite-field-grid">
      ${selectField(
        calendarFields.provider,
        "Provider",
        [
          ["google_workspace", "Google Workspace"],
          ["microsoft_365", "Microsoft 365"],
          ["apple_icloud", "Apple iCloud"],
          ["ical", "iCal"],
          ["internal", "Managed enterprise"],
        ],
        sample.provider,
      )}
      ${inputField(calendarFields.organizer, "Organizer email", sample.organizer, { type: "email" })}
      ${inputField(calendarFields.display, "Display name", sample.display)}
      ${inputField(calendarFields.reply, "Reply-To", sample.reply, { type: "email" })}
      ${inputField(calendarFields.title, "Title", sample.title)}
      ${inputField(calendarFields.location, "Location", sample.location)}
      ${selectField(
        calendarFields.visibility,
        "Visibility",
        [
          ["default", "Default"],
          ["private", "Private"],
          ["public", "Public"],
        ],
        sample.visibility,
      )}
      ${checkField(calendarFields.authenticated, "Domain authenticated", sample.authenticated)}
    </div>
    ${textAreaField(calendarFields.description, "Description", sample.description, 5)}
    <div class="suite-field-grid">
      ${textAreaField(calendarFields.attendees, "Attendees", sample.attendees, 3)}
      ${textAreaField(calendarFields.links, "Links", sample.links, 3)}
    </div>
    <div class="suite-inline-actions">
      ${actionButtonHtml("secure-calendar-sample", "Load suspicious sample")}
      ${actionButtonHtml("secure-calendar-evaluate", state.secureCalendarEvaluating ? "Evaluating..." : "Run evaluation", "suite-cta", {}, busy)}
    </div>
  </article>`;
}

function latestEvaluationCard(state: PageState): string {
  const evaluation = state.secureCalendarLatestEvaluation;
  if (!evaluation) {
    return listCard(
      "Latest evaluation",
      "Awaiting run",
      emptyCard(
        "CHECK",
        "No evaluation yet",
        "Run a Secure Calendar evaluation to inspect invite spoofing, risky links, and leaked secrets.",
      ),
    );
  }
  const result = recordOf(evaluation.result);
  const signals = recordsOf(result.matched_signals)
    .slice(0, 4)
    .map((signal) =>
      listRow(calendarSignalLabel(signal.category), [textOf(signal.reason)], tag(`${numberOf(signal.points)} pts`)),
    );
  const leaks = recordsOf(result.data_leak_findings)
    .slice(0, 3)
    .map((finding) => listRow(calendarLeakTypeLabel(finding.type), [textOf(finding.redacted_sample)], tag("Leak")));
  const confidence = Math.round(numberOf(result.confidence) * 100);
  return listCard(
    "Latest evaluation",
    evaluation.idempotent_replay === true ? "Replay" : "Fresh",
    listRow(
      `${calendarVerdictLabel(result.verdict)} · ${numberOf(result.risk_score)}% risk`,
      [
        `${calendarActionLabel(result.recommended_action)} · ${calendarSeverityLabel(result.severity)} severity · ${confidence}% confidence`,
        textOf(evaluation.incident_id) ? "Incident opened" : "No incident",
      ],
      badge(calendarSeverityLabel(result.severity), result.verdict === "clean"),
    ) +
      listRow(
        "Reasons",
        [reasonsText(textsOf(result.reasons))],
        tag(`${recordsOf(result.link_assessments).length} link(s)`),
      ) +
      signals.join("") +
      leaks.join(""),
  );
}

function assessmentRow(assessment: SecureCalendarAssessment): string {
  return listRow(
    senderOf(assessment),
    [
      riskLine(assessment.verdict, assessment.recommended_action, assessment.risk_score),
      reasonsText(assessment.reasons),
    ],
    tag(dateLabel(assessment.created_at)),
  );
}

function recentAssessmentsCard(state: PageState): string {
  const assessments = state.secureCalendarAssessments;
  const body = rowsOrEmpty(assessments, 8, assessmentRow, [
    "NONE",
    "No assessments synced",
    "Refresh Desktop health after invite screening runs in Rampart.",
  ]);
  return listCard("Recent assessments", `${assessments.length} returned`, body);
}

export function secureCalendarPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "secureCalendarLoading");
  const loading = state.secureCalendarLoading;
  const policy = calendarPolicyOf(state);
  const latest = state.secureCalendarAssessments[0];
  const buttons =
    refreshButtonHtml("secure-calendar-refresh", loading) +
    actionButtonHtml(
      "secure-calendar-toggle",
      policy.enabled === true ? "Pause protection" : "Enable protection",
      "suite-cta",
      {},
      loading || state.secureCalendarPolicy === null,
    );
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Secure Calendar",
      "Screen malicious invites, credential lures, leaked secrets, and risky links from desktop with the live rampart pipeline.",
      buttons,
    )}
    ${notCurrentRow(notCurrent)}
    <div class="suite-two-col">
      ${statusCard(state, policy, latest)}
      ${latestInviteCard(latest)}
    </div>
    <div class="suite-two-col">
      ${policyControlsCard(state, policy)}
      ${guardrailsCard(state, policy)}
    </div>
    <div class="suite-two-col">
      ${evaluationForm(state)}
      ${latestEvaluationCard(state)}
    </div>
    ${recentAssessmentsCard(state)}
  </section>`;
}
