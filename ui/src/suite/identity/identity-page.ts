// The Identity hub: Dark Web Monitoring, Breach Protection, the rotation queue and recovery
// readiness on one page.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { Json } from "../../contracts/suite/shared";
import { supportCaseStatusLine } from "../derived";
import {
  actionButtonHtml,
  dateLabel,
  escapeHtml,
  gotoButtonHtml,
  keyValueTableHtml,
  refreshButtonHtml,
} from "../helpers";
import {
  accountLabel,
  actionablePrompts,
  activeFindings,
  breachTone,
  findingStatusLabel,
  numberText,
  promptStatusLabel,
  severityLabel,
  signalLabel,
  textOf,
  topFinding,
  topPrompt,
  type BreachTone,
} from "./breach";
import { activeTargets, criticalAlerts, featuredAlert, openAlerts, resolvedAlerts } from "./dark-web";
import { isNotCurrent, notCurrentClass, notCurrentPill } from "../page-parts";

function cardHead(icon: string, buttons: string): string {
  return `<div class="suite-inline-head">
    <div class="suite-feature-icon">${escapeHtml(icon)}</div>
    <div class="suite-inline-actions">${buttons}</div>
  </div>`;
}

const toneRow = (tone: BreachTone, text: string) =>
  `<div class="suite-muted-row${tone ? ` ${tone}` : ""}">${escapeHtml(text)}</div>`;

function darkWebCardHtml(state: PageState, view: SuiteView): string {
  const open = openAlerts(state).length;
  const featured = featuredAlert(state);
  return `<article class="suite-card">
    ${cardHead(
      "DWM",
      actionButtonHtml("dark-web-run-scan", "Run exposure scan") +
        gotoButtonHtml("dark-web-monitoring", "Open monitoring"),
    )}
    <h3>Dark Web Monitoring</h3>
    <p>${escapeHtml(state.darkWebMessage)}</p>
    ${toneRow(open > 0 ? "warn" : "ok", `${open} open alert(s) \u2022 ${activeTargets(state).length} active target(s)`)}
    ${keyValueTableHtml([
      ["Monitoring identity", view.account.email],
      ["Critical alerts", String(criticalAlerts(state).length)],
      ["Resolved alerts", String(resolvedAlerts(state).length)],
    ])}
    ${
      featured
        ? `<p><strong>${escapeHtml(featured.summary)}</strong></p>
           <p class="suite-muted">${escapeHtml(
             `${severityLabel(featured.severity)} \u2022 ${textOf(featured.source)} \u2022 ${textOf(featured.occurredAt)}`,
           )}</p>`
        : `<p class="suite-muted">No dark web exposures are currently queued for this account.</p>`
    }
  </article>`;
}

function topFindingHtml(finding: Json | null): string {
  if (!finding) return `<p class="suite-muted">No active credential compromise findings are open for this account.</p>`;
  const tone = breachTone(finding);
  const signals = (Array.isArray(finding.signals) ? finding.signals : []).slice(0, 2).map(signalLabel);
  const risk = `${accountLabel(finding)} \u2022 risk ${numberText(finding.risk_score)} \u2022 ${dateLabel(finding.last_detected_at)}`;
  return `<div class="suite-list-row">
      <strong>Top finding</strong>
      <span class="suite-badge${tone ? ` ${tone}` : ""}">${escapeHtml(findingStatusLabel(finding.status))}</span>
    </div>
    <p><strong>${escapeHtml(finding.title)}</strong></p>
    <p class="suite-muted">${escapeHtml(risk)}</p>
    <p class="suite-muted">${escapeHtml(signals.length ? signals.join(" \u2022 ") : textOf(finding.detail))}</p>`;
}

function breachCardHtml(state: PageState, view: SuiteView): string {
  const busy = state.breachLoading;
  const prompt = topPrompt(state);
  const finding = topFinding(state);
  const tone: BreachTone = prompt ? breachTone(prompt) : finding ? breachTone(finding) : "ok";
  const prompts = actionablePrompts(state).length;
  const findings = activeFindings(state).length;
  const notCurrent = isNotCurrent(state, view, "breachLoading");
  return `<article class="suite-card${notCurrentClass(notCurrent)}">
    ${cardHead(
      "ID",
      refreshButtonHtml("breach-refresh", busy) + gotoButtonHtml("password-vault", "Open Password Vault"),
    )}
    <h3>Breach Protection</h3>
    <p>${escapeHtml(state.breachMessage)}</p>
    ${notCurrentPill(notCurrent)}
    ${toneRow(tone, `${prompts} prompt(s) \u2022 ${findings} open finding(s)`)}
    ${keyValueTableHtml([
      ["Monitoring identity", view.account.email],
      ["Highest risk", severityLabel((prompt ?? finding)?.severity)],
      ["Open findings", String(findings)],
      ["Actionable prompts", String(prompts)],
    ])}
    ${topFindingHtml(finding)}
  </article>`;
}

function rotationCardHtml(state: PageState): string {
  const busy = state.breachLoading;
  const prompt = topPrompt(state);
  const expires = textOf(prompt?.expires_at);
  const risk = prompt?.risk_score;
  const rows = keyValueTableHtml([
    ["Status", promptStatusLabel(prompt?.status)],
    ["Severity", severityLabel(prompt?.severity)],
    ["Risk score", typeof risk === "number" && Number.isFinite(risk) ? String(risk) : "--"],
    ["Due", expires ? dateLabel(expires) : "Clear"],
  ]);
  if (!prompt) {
    return `<article class="suite-card">
      ${cardHead("ROT", "")}
      <h3>Rotation queue</h3>
      <p>No actionable credential rotation prompts are waiting in this workspace.</p>
      ${rows}
      <div class="suite-inline-actions">${gotoButtonHtml("account-settings", "Review identity profile")}</div>
    </article>`;
  }
  const guidance = (Array.isArray(prompt.guidance) ? prompt.guidance : []).filter((line) => typeof line === "string");
  const data = (type: string) => ({ "prompt-id": textOf(prompt.id), "action-type": type });
  const acknowledge =
    prompt.status === "pending"
      ? actionButtonHtml("breach-prompt-action", "Acknowledge", "suite-mini-btn", data("acknowledge"), busy)
      : "";
  return `<article class="suite-card">
    ${cardHead("ROT", "")}
    <h3>Rotation queue</h3>
    <p>${escapeHtml(`${accountLabel(prompt)} is due for review by ${dateLabel(prompt.expires_at)}.`)}</p>
    ${rows}
    <p class="suite-muted">${escapeHtml(guidance.length ? guidance.slice(0, 2).join(" ") : "Rotate the credential and invalidate active sessions.")}</p>
    <div class="suite-inline-actions">
      ${acknowledge}
      ${actionButtonHtml("breach-prompt-action", "Dismiss", "suite-mini-btn", data("dismiss"), busy)}
      ${actionButtonHtml("breach-prompt-action", "Mark rotated", "suite-mini-btn", data("complete"), busy)}
    </div>
  </article>`;
}

function recoveryCardHtml(state: PageState, view: SuiteView): string {
  const entries = state.passwordVaultEntries.length;
  const vault =
    entries > 0
      ? `${entries} vault entry(s) ready`
      : state.passwordVaultEnabled
        ? "Vault connected"
        : "Vault setup pending";
  const next =
    openAlerts(state).length > 0
      ? "Review dark web exposures"
      : actionablePrompts(state).length > 0
        ? "Close rotation prompts"
        : "Run exposure scan";
  return `<article class="suite-card">
    <h3>Recovery readiness</h3>
    <p>${escapeHtml(`Support case flow: ${supportCaseStatusLine(state.supportReport)}`)}</p>
    ${keyValueTableHtml([
      ["Provider", view.account.syncProvider || "Warderlyn Desktop"],
      ["Plan", view.account.planName],
      ["Password follow-through", vault],
      ["Next identity action", next],
    ])}
    <div class="suite-inline-actions">
      ${gotoButtonHtml("account-settings", "Review identity profile")}
      ${gotoButtonHtml("diagnostics", "Open diagnostics")}
    </div>
  </article>`;
}

export function identityPageHtml(state: PageState, view: SuiteView): string {
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Identity</h2>
      <p>Monitor personal data exposure and keep account recovery steps close to your desktop workflows.</p>
    </div>
    <div class="suite-two-col">
      ${darkWebCardHtml(state, view)}
      ${breachCardHtml(state, view)}
      ${rotationCardHtml(state)}
    </div>
    ${recoveryCardHtml(state, view)}
  </section>`;
}
