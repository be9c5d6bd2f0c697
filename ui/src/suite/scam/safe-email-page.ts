// The Safe Email page: the mailbox summary, the latest verdict with its signals, the live analysis
// form and recent assessments.
import type { PageState, SuiteView } from "../../contracts/suite";
import { numberOf, recordOf, recordsOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, escapeHtml, gotoButtonHtml, refreshButtonHtml } from "../helpers";
import {
  badge,
  emptyCard,
  factRow,
  inputField,
  isNotCurrent,
  listCard,
  listRow,
  notCurrentClass,
  notCurrentRow,
  pageHead,
  selectField,
  textAreaField,
} from "../page-parts";
import { emailDirectionLabel, emailVerdictLabel } from "./labels";
import { joinedOr, messageName, recentAssessmentsCard, tag } from "./parts";
import {
  authResultOptions,
  emailFields,
  emailIncidentCount,
  emailSample,
  emailVerdictCount,
  latestEmailVerdict,
} from "./safe-email";

function summaryCard(state: PageState): string {
  const entitlement = recordOf(recordOf(state.safeEmailPolicy).entitlement);
  const tier = textOf(entitlement.antivirus_tier) || "unknown";
  const reputation =
    entitlement.web_reputation_enabled === true ? "web reputation enabled" : "web reputation unavailable";
  const latest = latestEmailVerdict(state);
  return `<article class="suite-card">
    <h3>${escapeHtml(state.safeEmailMessage)}</h3>
    <p class="suite-muted">${escapeHtml(`Tier ${tier} • ${reputation}`)}</p>
    <div class="suite-illustration">${escapeHtml(latest ? String(numberOf(latest.risk_score)) : "MAIL")}</div>
    ${factRow("Assessments", String(state.safeEmailAssessments.length))}
    ${factRow("Phishing", String(emailVerdictCount(state, "phishing")))}
    ${factRow("Suspicious", String(emailVerdictCount(state, "suspicious")))}
    ${factRow("Incidents", String(emailIncidentCount(state)))}
  </article>`;
}

function latestVerdictCard(state: PageState): string {
  const latest = latestEmailVerdict(state);
  if (!latest)
    return listCard(
      "Latest verdict",
      "Idle",
      emptyCard(
        "IDLE",
        "No Safe Email verdict yet",
        "Run a live assessment to populate message verdicts and mailbox risk data.",
      ),
    );
  const signals = recordsOf(latest.signal_breakdown)
    .slice(0, 4)
    .map((signal) =>
      listRow(
        textOf(signal.signal_id).replace(/[_-]+/g, " "),
        [textOf(signal.evidence)],
        tag(`${numberOf(signal.points)} pts`),
      ),
    );
  return listCard(
    "Latest verdict",
    emailVerdictLabel(latest.verdict),
    listRow(
      messageName(latest),
      [
        `${emailDirectionLabel(latest.direction)} • ${numberOf(latest.risk_score)} risk • ${numberOf(latest.confidence)}% confidence`,
      ],
      badge(emailVerdictLabel(latest.verdict), latest.verdict === "clean"),
    ) +
      listRow(
        "Reasons",
        [joinedOr(textsOf(latest.reasons), "No reasons recorded.")],
        tag(textOf(latest.incident_id) ? "Incident linked" : "No incident"),
      ) +
      signals.join(""),
  );
}

function analysisForm(state: PageState): string {
  const sample = emailSample;
  const busy = state.safeEmailLoading;
  const auth = authResultOptions.map((value) => [value, value] as const);
  return `<article class="suite-card">
    <h3>Run live analysis</h3>
    <p class="suite-muted">Submit a single message through the production anti-phishing pipeline.</p>
    <div class="suite-field-grid">
      ${selectField(
        emailFields.direction,
        "Direction",
        [
          ["inbound", "Inbound"],
          ["outbound", "Outbound"],
        ],
        "inbound",
      )}
      ${inputField(emailFields.sender, "Sender email", sample.sender)}
      ${inputField(emailFields.display, "Display name", sample.display)}
      ${inputField(emailFields.reply, "Reply-To", sample.reply)}
      ${inputField(emailFields.subject, "Subject", sample.subject)}
      ${selectField(emailFields.spf, "SPF", auth, "fail")}
      ${selectField(emailFields.dkim, "DKIM", auth, "fail")}
      ${selectField(emailFields.dmarc, "DMARC", auth, "fail")}
    </div>
    ${textAreaField(emailFields.body, "Body text", sample.body, 5)}
    <div class="suite-field-grid">
      ${textAreaField(emailFields.links, "Links", sample.links, 3)}
      ${textAreaField(emailFields.attachments, "Attachments", sample.attachments, 2)}
    </div>
    <div class="suite-inline-actions">
      ${actionButtonHtml("safe-email-analyze", busy ? "Analyzing..." : "Run analysis", "suite-cta", {}, busy)}
      ${gotoButtonHtml("scam-protection", "Back to Scam Protection")}
    </div>
  </article>`;
}

function recentAssessments(state: PageState): string {
  return recentAssessmentsCard(
    recordsOf(state.safeEmailAssessments),
    (assessment) =>
      `${emailDirectionLabel(assessment.direction)} • ${emailVerdictLabel(assessment.verdict)} • ${numberOf(assessment.risk_score)} risk`,
    "Refresh Desktop health after mailbox analysis runs in Rampart.",
  );
}

export function safeEmailPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "safeEmailLoading");
  const loading = state.safeEmailLoading;
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Safe Email",
      "Review spoofing verdicts, run a live assessment, and inspect recent mailbox-risk signals from this Mac.",
      refreshButtonHtml("safe-email-refresh", loading),
    )}
    ${notCurrentRow(notCurrent)}
    <div class="suite-two-col">
      ${summaryCard(state)}
      ${latestVerdictCard(state)}
    </div>
    <div class="suite-two-col">
      ${analysisForm(state)}
      ${recentAssessments(state)}
    </div>
  </section>`;
}
