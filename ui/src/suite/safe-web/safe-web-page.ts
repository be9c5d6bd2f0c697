// The Safe Web page: verdicts, trust rules and the policy, with the threat-intelligence feed beside
// them as its own family reports it.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { SafeWebDecision } from "../../contracts/suite/safe-web";
import type { FeedHealth } from "../../contracts/suite/threat-intel";
import { numberOf, recordOf, recordsOf, textOf, type Json } from "../../frame/json-fields";
import { browserExtensionsInstalledCount } from "../derived";
import { actionButtonHtml, dateLabel, escapeHtml, gotoButtonHtml } from "../helpers";
import {
  badge,
  emptyCard,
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
} from "../page-parts";
import {
  indicatorVerdictLabel,
  ruleScopeLabel,
  safeWebModeLabel,
  safeWebVerdictLabel,
  signalSourceLabel,
} from "./labels";
import { activeSafeWebRules, recentSafeWebDecisions, safeWebDecisionCount, safeWebPolicyOf } from "./safe-web";

const unloadedFeed: FeedHealth = {
  label: "Unavailable",
  detail: "Feed telemetry has not been loaded yet.",
  tone: "muted",
};

/** The threat-intelligence helpers as their family provides them, with plain stand-ins otherwise. */
function threatSignals(view: SuiteView) {
  const { feedHealth, isIndicatorActive, indicatorTypeLabel } = view.operations;
  return {
    health: (feed: unknown): FeedHealth => feedHealth?.(feed) ?? unloadedFeed,
    active: (indicator: unknown) => isIndicatorActive?.(indicator) ?? recordOf(indicator).active === true,
    typeLabel: (type: unknown) => indicatorTypeLabel?.(type) ?? (textOf(type) || "Unknown type"),
  };
}

const tag = (text: string) => `<span class="suite-muted">${escapeHtml(text)}</span>`;
const toneOf = (health: FeedHealth) => (health.tone === "muted" ? undefined : health.tone);

/** The submission limits of the policy's runtime, 0 for a missing number. */
export function submissionLimits(policyReply: Json | null): string {
  const limits = recordOf(recordOf(recordOf(policyReply).runtime).evaluate_submission_limits);
  return `${numberOf(limits.max_submissions_per_window)} checks/${numberOf(limits.window_minutes)} min`;
}

export const modeSwitchButton = (state: PageState) =>
  actionButtonHtml(
    "safe-web-cycle-mode",
    safeWebPolicyOf(state).enforcement_mode === "monitor" ? "Switch to Enforce" : "Switch to Monitor",
    "suite-mini-btn",
    {},
    state.safeWebLoading || state.safeWebPolicy === null,
  );

export const actionText = (decision: SafeWebDecision) => decision.action.toUpperCase();

function verdictCards(state: PageState): string {
  const blocked = safeWebDecisionCount(state, "block");
  const warned = safeWebDecisionCount(state, "warn");
  const newest = state.safeWebDecisions[0];
  const pipeline = recordOf(state.safeWebPolicy).pipeline;
  const stages = Array.isArray(pipeline) ? pipeline.filter((stage) => typeof stage === "string") : [];
  const browsers = browserExtensionsInstalledCount(state);
  return `<div class="suite-three-col">
    ${postureCard(
      "Recent verdicts",
      `${blocked} blocked · ${warned} warned · ${state.safeWebDecisions.length - blocked - warned} allowed`,
      mutedRow(
        newest
          ? `${safeWebVerdictLabel(newest.verdict)} via ${signalSourceLabel(newest.source)}`
          : "No recent Safe Web decisions are available yet.",
        blocked > 0 ? "warn" : warned > 0 ? undefined : "ok",
      ),
    )}
    ${postureCard(
      "Trusted destinations",
      `${state.safeWebExclusions.length} allow rule(s) are pinned for review-safe browsing.`,
      mutedRow(`Monitor pipeline: ${stages.length > 0 ? stages.join(" → ") : "Awaiting policy sync"}`),
    )}
    ${postureCard(
      `${browsers} browsers protected`,
      "Safe Web coverage expands as browser extensions finish installing.",
      mutedRow(`${browsers} of 3 browser guards are active`, browsers === 3 ? "ok" : "warn"),
    )}
  </div>`;
}

function threatCards(state: PageState, view: SuiteView): string {
  const signals = threatSignals(view);
  const active = state.threatIntelIndicators.filter((indicator) => signals.active(indicator)).map(recordOf);
  const malicious = active.filter((indicator) => indicator.verdict === "malicious");
  const stats = recordOf(state.threatIntelStats);
  const totalActive = recordOf(stats.totals).active_count;
  const firstSource = recordsOf(stats.summary_by_source)[0];
  const source = textOf(firstSource?.label) || textOf(active[0]?.source) || "--";
  const health = signals.health(state.threatIntelFeed);
  const latest = active[0];
  return `<div class="suite-three-col">
    ${postureCard(
      "Threat Intelligence",
      `${typeof totalActive === "number" ? totalActive : active.length} active IOC indicator(s)`,
      mutedRow(
        `${malicious.length} malicious · source ${source}`,
        malicious.length > 0 ? "warn" : health.tone === "ok" ? "ok" : undefined,
      ),
    )}
    ${postureCard(
      "Feed health",
      health.label,
      mutedRow(state.threatIntelLoading ? "Syncing threat intelligence..." : health.detail, toneOf(health)),
    )}
    ${
      latest
        ? postureCard(
            "Latest IOC",
            textOf(latest.indicator_value),
            mutedRow(
              `${indicatorVerdictLabel(latest.verdict)} · ${signals.typeLabel(latest.indicator_type)} · confidence ${numberOf(latest.confidence)}`,
              latest.verdict === "malicious" ? "warn" : undefined,
            ),
          )
        : postureCard("Latest IOC", "No active IOC sample is available yet.", mutedRow(state.threatIntelMessage))
    }
  </div>`;
}

function policyControls(state: PageState): string {
  const loaded = state.safeWebPolicy !== null;
  const policy = safeWebPolicyOf(state);
  const hours = numberOf(recordOf(recordOf(state.safeWebPolicy).runtime).idempotency_ttl_hours);
  const browsers = browserExtensionsInstalledCount(state);
  return listCard(
    "Policy controls",
    "Live protection state",
    listRow(
      "Enforcement mode",
      [`Current mode is ${safeWebModeLabel(policy.enforcement_mode)}.`],
      modeSwitchButton(state),
    ) +
      listRow(
        `This device (${state.selectedScamDevice})`,
        [`${state.safeWebExclusions.length} trusted destination(s) configured for Safe Web.`],
        gotoButtonHtml("safe-web-device", "Manage"),
      ) +
      listRow(
        "Idempotent replay",
        [loaded ? `Supported for ${hours} hour(s).` : "Available after policy sync."],
        tag(loaded ? submissionLimits(state.safeWebPolicy) : "--"),
      ) +
      listRow(
        "Browser rollout",
        [`${browsers} of 3 browser guards are active.`],
        gotoButtonHtml("browser-extensions", browsers === 3 ? "Open" : "Finish setup"),
      ) +
      listRow(
        "Trusted destination",
        ["Add a domain or URL prefix to allow Safe Web pass-through for intentional traffic."],
        actionButtonHtml("safe-web-add-exclusion", "Add trusted site", "suite-mini-btn", {}, state.safeWebLoading),
      ),
  );
}

function latestActivityCard(state: PageState): string {
  const newest = state.safeWebDecisions[0];
  const body = newest
    ? listRow(
        newest.domain,
        [
          `${safeWebVerdictLabel(newest.verdict)} · ${newest.risk_score} risk · ${signalSourceLabel(newest.source)}`,
          `${newest.reason} · ${dateLabel(newest.created_at)}`,
        ],
        badge(actionText(newest), newest.action === "warn"),
      )
    : emptyCard("WEB", "No recent decisions", "Run a Safe Web check to verify a URL and seed recent verdict history.");
  const evaluation = state.safeWebLastEvaluation;
  const latest = evaluation
    ? listRow(
        "Latest evaluation",
        [
          `${numberOf(evaluation.total)} URL(s) · ${numberOf(evaluation.blocked)} blocked · ${numberOf(evaluation.warned)} warned`,
        ],
        tag(evaluation.idempotent_replay === true ? "Replay" : "Fresh"),
      )
    : "";
  return listCard("Latest activity", "Live decision feed", body + latest);
}

function decisionRow(decision: SafeWebDecision): string {
  const scope = decision.matched_rule_scope ? ` · ${ruleScopeLabel(decision.matched_rule_scope)}` : "";
  return listRow(
    decision.domain,
    [
      `${safeWebVerdictLabel(decision.verdict)} via ${signalSourceLabel(decision.source)}${scope}`,
      `${decision.reason} · ${dateLabel(decision.created_at)}`,
    ],
    tag(actionText(decision)),
  );
}

function recentDecisionsCard(state: PageState): string {
  const body = rowsOrEmpty(recentSafeWebDecisions(state), 8, decisionRow, [
    "CLR",
    "No decisions yet",
    "Recent Safe Web decisions will appear here after the first evaluation or browser interception.",
  ]);
  return listCard("Recent decisions", "Latest 8 verdicts", body);
}

function indicatorSampleCard(state: PageState, view: SuiteView): string {
  const signals = threatSignals(view);
  const active = state.threatIntelIndicators.filter((indicator) => signals.active(indicator)).map(recordOf);
  const row = (indicator: Json) =>
    listRow(
      textOf(indicator.indicator_value),
      [
        `${indicatorVerdictLabel(indicator.verdict)} · ${signals.typeLabel(indicator.indicator_type)} · ${textOf(indicator.source)}`,
        `${textOf(indicator.reason)} · ${dateLabel(indicator.updated_at)}`,
      ],
      tag(`C${numberOf(indicator.confidence)}`),
    );
  const body = rowsOrEmpty(active, 5, row, ["IOC", "No active indicators", state.threatIntelMessage]);
  return listCard("Active IOC sample", state.threatIntelLoading ? "Syncing" : `${active.length} active`, body);
}

export function safeWebPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "safeWebLoading", "threatIntelLoading");
  const policy = safeWebPolicyOf(state);
  const status = state.safeWebLoading
    ? "Syncing Safe Web state..."
    : state.safeWebEvaluating
      ? "Evaluating URLs..."
      : state.safeWebMessage;
  const buttons =
    actionButtonHtml(
      "safe-web-run-check",
      state.safeWebEvaluating ? "Checking..." : "Run check",
      "suite-cta",
      {},
      state.safeWebEvaluating,
    ) + actionButtonHtml("safe-web-refresh", "Refresh", "suite-mini-btn", {}, state.safeWebLoading);
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Safe Web",
      "Protect this device and linked devices from malicious, spoofed, or risky sites using live rampart verdicts and trust rules.",
      buttons,
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${pill(`${safeWebModeLabel(policy.enforcement_mode)} mode`, policy.enforcement_mode === "monitor" ? "off" : "on")}
      ${pill(`${activeSafeWebRules(state)} active rule(s)`, "on")}
      <span class="suite-search-pill">${escapeHtml(status)}</span>
    </div>
    ${verdictCards(state)}
    ${threatCards(state, view)}
    <div class="suite-two-col">
      ${policyControls(state)}
      ${latestActivityCard(state)}
    </div>
    <div class="suite-two-col">
      ${recentDecisionsCard(state)}
      ${indicatorSampleCard(state, view)}
    </div>
  </section>`;
}
