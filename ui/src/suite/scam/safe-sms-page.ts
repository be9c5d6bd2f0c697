// The Safe SMS page: the state pills, the verdict, action and platform cards, the latest verdict,
// the policy, the live analysis form and recent events.
import type { PageState, SuiteView } from "../../contracts/suite";
import { numberOf, recordOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, escapeHtml, gotoButtonHtml, refreshButtonHtml } from "../helpers";
import {
  badge,
  emptyCard,
  inputField,
  isNotCurrent,
  listCard,
  listRow,
  mutedRow,
  notCurrentClass,
  notCurrentPill,
  pageHead,
  pill,
  postureCard,
  rowsOrEmpty,
  selectField,
  textAreaField,
} from "../page-parts";
import { smsActionLabel, smsCategoryLabel, smsModeLabel, smsVerdictLabel } from "./labels";
import { joinedOr, tag } from "./parts";
import {
  isSafeSmsEnabled,
  latestSmsEvent,
  smsActionCount,
  smsAssessmentOf,
  smsEventsOf,
  smsFields,
  smsIncidentCount,
  smsPlatforms,
  smsPolicyOf,
  smsSample,
  smsSender,
  smsVerdictCount,
} from "./safe-sms";

/** The per-message URL limit of the policy, 20 where it names none. */
const maxUrls = (state: PageState) => numberOf(smsPolicyOf(state).max_urls_per_message, 20);

function platformText(state: PageState): string {
  const names = smsPlatforms(state).map((name) => (name === "unknown" ? "Review console" : name.toUpperCase()));
  return names.length > 0 ? names.join(" • ") : "Awaiting mobile telemetry";
}

const riskLine = (assessment: Json) =>
  `${smsVerdictLabel(assessment.verdict)} · ${smsActionLabel(assessment.recommended_action)} · ${numberOf(assessment.risk_score)}% risk`;

const receivedLabel = (event: Json) => dateLabel(textOf(event.received_at) || textOf(event.created_at));

function postureCards(state: PageState, enabled: boolean): string {
  const total = smsEventsOf(state).length;
  const malicious = smsVerdictCount(state, "malicious");
  const suspicious = smsVerdictCount(state, "suspicious");
  const latest = latestSmsEvent(state);
  return `<div class="suite-three-col">
    ${postureCard(
      `${total} recent message(s)`,
      `${malicious} malicious · ${suspicious} suspicious · ${total - malicious - suspicious} clean`,
      mutedRow(
        latest
          ? `${smsVerdictLabel(smsAssessmentOf(latest).verdict)} via ${smsSender(latest)}`
          : "No Safe SMS events have synced yet.",
        malicious > 0 ? "warn" : suspicious > 0 ? undefined : "ok",
      ),
    )}
    ${postureCard(
      "Protective actions",
      `${smsActionCount(state, "block")} blocked · ${smsActionCount(state, "warn")} warned · ${smsActionCount(state, "allow")} allowed`,
      mutedRow(`${smsIncidentCount(state)} incident-backed events · max ${maxUrls(state)} URL(s) per message`),
    )}
    ${postureCard(
      "Platform coverage",
      platformText(state),
      mutedRow(
        enabled
          ? "Scam Protection entitlement is active."
          : "Desktop review will unlock after Desktop Protection reconnects.",
        enabled ? "ok" : "warn",
      ),
    )}
  </div>`;
}

function latestVerdictCard(state: PageState): string {
  const latest = latestSmsEvent(state);
  if (!latest)
    return listCard(
      "Latest verdict",
      "Idle",
      emptyCard(
        "SMS",
        "No SMS verdict yet",
        "Refresh this page after mobile Safe SMS detections or run the desktop review flow below.",
      ),
    );
  const assessment = smsAssessmentOf(latest);
  const platform = textOf(latest.platform);
  const categories = textsOf(assessment.categories);
  return listCard(
    "Latest verdict",
    smsVerdictLabel(assessment.verdict),
    listRow(
      smsSender(latest),
      [riskLine(assessment), receivedLabel(latest)],
      badge(smsVerdictLabel(assessment.verdict), assessment.verdict === "clean"),
    ) +
      listRow(
        "Message",
        [textOf(latest.message_preview)],
        tag(platform === "unknown" ? "Desktop review" : platform.toUpperCase()),
      ) +
      listRow(
        "Reasons",
        [joinedOr(textsOf(assessment.reasons), "No reasons recorded.")],
        tag(textOf(latest.incident_id) ? "Incident opened" : "No incident"),
      ) +
      (categories.length > 0
        ? listRow(
            "Categories",
            [categories.map(smsCategoryLabel).join(" • ")],
            tag(`${numberOf(assessment.confidence)}% confidence`),
          )
        : ""),
  );
}

function policyCard(state: PageState): string {
  const reply = recordOf(state.safeSmsPolicy);
  const policy = smsPolicyOf(state);
  const actions = recordOf(policy.actions);
  const entitlement = recordOf(policy.entitlement);
  const autoCreate = textsOf(policy.incident_auto_create_on).map(smsVerdictLabel);
  const pipeline = textsOf(reply.pipeline);
  const action = (key: string, otherwise: string) => textOf(actions[key]) || otherwise;
  return listCard(
    "Policy and automation",
    state.safeSmsPolicy ? smsModeLabel(policy.mode) : "Awaiting sync",
    listRow("Supported platforms", [platformText(state)], tag(policy.enabled === true ? "Enabled" : "Unavailable")) +
      listRow(
        "Incident automation",
        [joinedOr(autoCreate, "No auto-create verdicts configured.")],
        tag(`${maxUrls(state)} URL max`),
      ) +
      listRow(
        "Default actions",
        [
          `Clean ${action("clean", "allow")} · suspicious ${action("suspicious", "warn_or_block")} · malicious ${action("malicious", "block")}`,
        ],
        tag(entitlement.web_reputation_enabled === true ? "Web reputation" : "No web reputation"),
      ) +
      listRow(
        "Pipeline",
        [pipeline.length > 0 ? pipeline.join(" → ") : "Awaiting policy sync"],
        tag(entitlement.scam_protection_enabled === true ? "Scam Protection" : "Unavailable"),
      ),
  );
}

function analysisForm(state: PageState): string {
  const sample = smsSample;
  const busy = state.safeSmsLoading;
  return `<article class="suite-card">
    <h3>Run live analysis</h3>
    <p class="suite-muted">Paste a text message to run it through the production Safe SMS engine and incident policy.</p>
    <div class="suite-field-grid">
      ${selectField(
        smsFields.platform,
        "Platform",
        [
          ["ios", "iOS"],
          ["android", "Android"],
          ["unknown", "Unknown"],
        ],
        sample.platform,
      )}
      ${inputField(smsFields.sender, "Sender handle", sample.sender)}
      ${inputField(smsFields.display, "Display name", sample.display)}
    </div>
    ${textAreaField(smsFields.message, "Message", sample.message, 5)}
    ${textAreaField(smsFields.urls, "URLs (optional)", sample.urls, 2)}
    <div class="suite-inline-actions">
      ${actionButtonHtml("safe-sms-analyze", busy ? "Analyzing..." : "Run analysis", "suite-cta", {}, busy)}
      ${gotoButtonHtml("scam-protection", "Back to Scam Protection")}
    </div>
  </article>`;
}

function eventRow(event: Json): string {
  const assessment = smsAssessmentOf(event);
  return listRow(
    smsSender(event),
    [riskLine(assessment), joinedOr(textsOf(assessment.reasons), "No reasons recorded.")],
    tag(receivedLabel(event)),
  );
}

function recentEventsCard(state: PageState): string {
  const events = smsEventsOf(state);
  const body = rowsOrEmpty(events, 8, eventRow, [
    "NONE",
    "No events synced",
    "Refresh Desktop health after Safe SMS detections are created on linked devices.",
  ]);
  return listCard("Recent events", `${events.length} returned`, body);
}

export function safeSmsPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "safeSmsLoading");
  const loading = state.safeSmsLoading;
  const enabled = isSafeSmsEnabled(state);
  const mode = enabled ? smsModeLabel(smsPolicyOf(state).mode) : "Review";
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Safe SMS",
      "Review mobile text verdicts, inspect live risk reasons, and submit pasted messages through the production Safe SMS pipeline.",
      refreshButtonHtml("safe-sms-refresh", loading),
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${pill(`${mode} state`, enabled ? "on" : "off")}
      ${pill(`${smsPlatforms(state).length} platform(s)`, "on")}
      <span class="suite-search-pill">${escapeHtml(loading ? "Syncing Safe SMS telemetry..." : state.safeSmsMessage)}</span>
    </div>
    ${postureCards(state, enabled)}
    <div class="suite-two-col">
      ${latestVerdictCard(state)}
      ${policyCard(state)}
    </div>
    <div class="suite-two-col">
      ${analysisForm(state)}
      ${recentEventsCard(state)}
    </div>
  </section>`;
}
