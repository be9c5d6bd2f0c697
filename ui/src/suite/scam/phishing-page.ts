// The Phishing Protection page: counts, the latest verdict and its fused model trace, the live
// evaluation form and recent assessments.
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
import { phishingActionLabel, phishingSurfaceLabel, phishingVerdictLabel } from "./labels";
import {
  defaultPhishingSurfaces,
  latestPhishingVerdict,
  phishingBlockCount,
  phishingFields,
  phishingHighestRisk,
  phishingIncidentCount,
  phishingReviewCount,
  phishingSample,
  phishingSurfaceCount,
  phishingSurfaces,
} from "./phishing";
import { joinedOr, messageName, recentAssessmentsCard, tag } from "./parts";
import { fusedVerdictCard } from "./scam-protection-page";

function summaryCard(state: PageState): string {
  const blocked = phishingBlockCount(state);
  const review = phishingReviewCount(state);
  const heading =
    blocked > 0
      ? `${blocked} block verdict(s) issued`
      : review > 0
        ? `${review} assessment(s) need review`
        : `${state.phishingProtectionAssessments.length} recent assessment(s)`;
  const highest = phishingHighestRisk(state);
  const evaluator = recordOf(recordOf(state.phishingProtectionPolicy).runtime).evaluator_version;
  return `<article class="suite-card">
    <h3>${escapeHtml(heading)}</h3>
    <p class="suite-muted">${escapeHtml(state.phishingProtectionMessage)}</p>
    ${factRow("Protected surfaces", String(phishingSurfaceCount(state)))}
    ${factRow("Linked incidents", String(phishingIncidentCount(state)))}
    ${factRow("Highest risk", String(highest > 0 ? highest : numberOf(latestPhishingVerdict(state)?.risk_score)))}
    ${factRow("Evaluator", state.phishingProtectionPolicy ? textOf(evaluator) : "Awaiting sync")}
  </article>`;
}

function latestVerdictCard(state: PageState): string {
  const latest = latestPhishingVerdict(state);
  if (!latest)
    return listCard(
      "Latest verdict",
      "Idle",
      emptyCard(
        "IDLE",
        "No phishing verdict yet",
        "Run a live assessment to populate phishing verdicts and signal details.",
      ),
    );
  const signals = recordsOf(latest.top_signals)
    .map((signal) => textOf(signal.detail))
    .filter(Boolean);
  return listCard(
    "Latest verdict",
    phishingVerdictLabel(latest.verdict),
    listRow(
      messageName(latest),
      [
        `${phishingSurfaceLabel(latest.surface)} • ${phishingActionLabel(latest.action)} • ${numberOf(latest.risk_score)}% risk`,
      ],
      badge(phishingVerdictLabel(latest.verdict), latest.verdict === "allow"),
    ) +
      listRow(
        "Signals",
        [signals.length > 0 ? signals.join(" • ") : joinedOr(textsOf(latest.reasons), "No reasons recorded.")],
        tag(`${numberOf(latest.confidence)}% confidence`),
      ),
  );
}

function evaluationForm(state: PageState): string {
  const sample = phishingSample;
  const listed = phishingSurfaces(state);
  const surfaces = state.phishingProtectionPolicy ? listed : defaultPhishingSurfaces;
  const options = surfaces.map((surface) => [surface, phishingSurfaceLabel(surface)] as const);
  const busy = state.phishingProtectionLoading;
  return `<article class="suite-card">
    <h3>Run live evaluation</h3>
    <p class="suite-muted">Submit a single web, email, or chat payload to the production phishing scoring engine.</p>
    <div class="suite-field-grid">
      ${selectField(phishingFields.surface, "Surface", options, surfaces[0] ?? "")}
      ${inputField(phishingFields.sender, "Sender", sample.sender)}
      ${inputField(phishingFields.display, "Display name", sample.display)}
      ${inputField(phishingFields.reply, "Reply-To", sample.reply)}
      ${inputField(phishingFields.subject, "Subject", sample.subject)}
    </div>
    ${textAreaField(phishingFields.body, "Body text", sample.body, 5)}
    ${textAreaField(phishingFields.links, "Links", sample.links, 3)}
    <div class="suite-inline-actions">
      ${actionButtonHtml("phishing-evaluate", busy ? "Evaluating..." : "Run evaluation", "suite-cta", {}, busy)}
      ${gotoButtonHtml("safe-web", "Open Safe Web")}
    </div>
  </article>`;
}

function recentAssessments(state: PageState): string {
  return recentAssessmentsCard(
    recordsOf(state.phishingProtectionAssessments),
    (assessment) =>
      `${phishingSurfaceLabel(assessment.surface)} • ${phishingVerdictLabel(assessment.verdict)} • ${numberOf(assessment.risk_score)} risk`,
    "Refresh Desktop health after phishing analysis runs in Rampart.",
  );
}

export function phishingProtectionPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "phishingProtectionLoading");
  const loading = state.phishingProtectionLoading;
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Phishing Protection",
      "Inspect IOC-backed phishing verdicts, review recent assessments, and submit live payloads through the production phishing pipeline.",
      refreshButtonHtml("phishing-refresh", loading) + gotoButtonHtml("scam-protection", "Back to Scam Protection"),
    )}
    ${notCurrentRow(notCurrent)}
    <div class="suite-two-col">
      ${summaryCard(state)}
      ${latestVerdictCard(state)}
    </div>
    <div class="suite-two-col">
      ${fusedVerdictCard(state, view, "phishing", [
        "No ML phishing trace yet",
        "Run a phishing assessment or wait for the next synced verdict to inspect the fused model trace.",
      ])}
      ${evaluationForm(state)}
    </div>
    ${recentAssessments(state)}
  </section>`;
}
