// The Safe Web page of one device: an overview, the policy's settings and the trusted destinations.
import type { PageState } from "../../contracts/suite";
import { numberOf, recordOf, recordsOf, textOf } from "../../frame/json-fields";
import { browserExtensionsInstalledCount } from "../derived";
import { actionButtonHtml, escapeHtml } from "../helpers";
import { emptyCard, factRow, listCard, listRow } from "../page-parts";
import { safeWebModeLabel, safeWebVerdictLabel, signalSourceLabel } from "./labels";
import { safeWebDecisionCount, safeWebPolicyOf } from "./safe-web";
import { actionText, modeSwitchButton, submissionLimits } from "./safe-web-page";

const tabs = [
  ["overview", "Overview"],
  ["settings", "Settings"],
  ["exclusions", "Exclusions"],
] as const;

function tabRow(current: string): string {
  const buttons = tabs
    .map(
      ([tab, label]) =>
        `<button type="button" class="${current === tab ? "active" : ""}" data-suite-action="device-tab" data-tab="${tab}">${label}</button>`,
    )
    .join("");
  return `<div class="suite-tab-row">${buttons}</div>`;
}

function overviewTab(state: PageState): string {
  const mode = safeWebModeLabel(safeWebPolicyOf(state).enforcement_mode);
  const newest = state.safeWebDecisions[0];
  const browsers = browserExtensionsInstalledCount(state);
  const protectedCard = `<article class="suite-card">
    <h3>Browsing protected</h3>
    <p>${escapeHtml(`Safe Web is running in ${mode} mode for ${state.selectedScamDevice}.`)}</p>
    ${factRow("Trusted destinations", String(state.safeWebExclusions.length))}
    ${factRow("Blocked verdicts", String(safeWebDecisionCount(state, "block")))}
    ${factRow("Warned verdicts", String(safeWebDecisionCount(state, "warn")))}
  </article>`;
  const decisionCard = newest
    ? `<article class="suite-card">
    <h3>Latest decision</h3>
    <p>${escapeHtml(newest.domain)}</p>
    ${factRow("Verdict", safeWebVerdictLabel(newest.verdict))}
    ${factRow("Action", actionText(newest))}
    ${factRow("Source", signalSourceLabel(newest.source))}
  </article>`
    : `<article class="suite-card">
    <h3>Latest decision</h3>
    <p>No Safe Web decisions have been recorded for this device view yet.</p>
    ${factRow("Next step", "Run a check")}
    ${factRow("Browser rollout", `${browsers} of 3 active`)}
  </article>`;
  const evaluation = state.safeWebLastEvaluation;
  const evaluationBody = evaluation
    ? listRow(
        `${numberOf(evaluation.total)} URL(s) checked`,
        [
          `${numberOf(evaluation.blocked)} blocked · ${numberOf(evaluation.warned)} warned · ${numberOf(evaluation.allowed)} allowed`,
        ],
        `<span class="suite-muted">${evaluation.idempotent_replay === true ? "Replay" : "Fresh"}</span>`,
      ) +
      recordsOf(evaluation.decisions)
        .slice(0, 4)
        .map((decision) =>
          listRow(
            textOf(decision.domain),
            [`${safeWebVerdictLabel(decision.verdict)} via ${signalSourceLabel(decision.source)}`],
            `<span class="suite-muted">${escapeHtml(textOf(decision.action).toUpperCase())}</span>`,
          ),
        )
        .join("")
    : emptyCard(
        "CHK",
        "No evaluation yet",
        "Run a Safe Web check from the main Safe Web page to inspect a URL from this Mac.",
      );
  return `<div class="suite-three-col">
    ${protectedCard}
    ${decisionCard}
    ${listCard("Recent evaluation", "Manual checks", evaluationBody)}
  </div>`;
}

const onOff = (flag: unknown, on: string, off: string) => (flag === true ? on : off);

function settingsTab(state: PageState): string {
  const policy = safeWebPolicyOf(state);
  const sources = recordOf(policy.signal_sources);
  const disposition = recordOf(policy.incident_disposition);
  const pipeline = recordOf(state.safeWebPolicy).pipeline;
  const stages = Array.isArray(pipeline) ? pipeline.filter((stage) => typeof stage === "string") : [];
  const opens = (flag: unknown) => onOff(flag, "opens incidents", "does not open incidents");
  return listCard(
    "Device settings",
    state.selectedScamDevice,
    listRow(
      "Enforcement mode",
      [`Safe Web is currently running in ${safeWebModeLabel(policy.enforcement_mode)} mode.`],
      modeSwitchButton(state),
    ) +
      listRow(
        "Signal sources",
        [
          [
            onOff(sources.ioc_blocklist_enforced, "IOC", "No IOC"),
            onOff(sources.reputation_cache_enforced, "Reputation", "No reputation"),
            onOff(sources.heuristic_scoring_enabled, "Heuristic", "No heuristic"),
          ].join(" · "),
        ],
        `<span class="suite-muted">${escapeHtml(stages.length > 0 ? stages.join(" → ") : "--")}</span>`,
      ) +
      listRow(
        "Incident disposition",
        [`Malicious ${opens(disposition.malicious)} · suspicious ${opens(disposition.suspicious)}`],
        `<span class="suite-muted">${escapeHtml(submissionLimits(state.safeWebPolicy))}</span>`,
      ),
  );
}

function exclusionsTab(state: PageState): string {
  const destinations = state.safeWebExclusions;
  const body =
    destinations.length === 0
      ? emptyCard("NONE", "No exclusions added", "Add exclusions for domains you intentionally trust.") +
        actionButtonHtml("safe-web-add-exclusion", "Add trusted site", "suite-cta secondary", {}, state.safeWebLoading)
      : destinations
          .map((destination) =>
            listRow(
              destination.value,
              [`Whitelisted for ${state.selectedScamDevice}`],
              actionButtonHtml(
                "remove-safe-web-exclusion",
                "Remove",
                "suite-mini-btn",
                { id: destination.id },
                state.safeWebLoading,
              ),
            ),
          )
          .join("");
  return listCard("Exclusions", `${destinations.length} trusted`, body);
}

export function safeWebDevicePageHtml(state: PageState): string {
  const tab = state.scamDeviceTab;
  const body =
    tab === "settings" ? settingsTab(state) : tab === "exclusions" ? exclusionsTab(state) : overviewTab(state);
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>${escapeHtml(state.selectedScamDevice)}</h2>
      <p>Manage linked browsing protection, exclusions, and trust prompts for this device.</p>
    </div>
    ${tabRow(tab)}
    ${body}
  </section>`;
}
