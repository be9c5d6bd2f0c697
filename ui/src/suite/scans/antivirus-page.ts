// Antivirus & Anti-malware: live scan readiness, recent verdicts, the evaluation form, and the
// local scan exclusions.
import type { PageState, SuiteView } from "../../contracts/suite";
import { member } from "../../frame/text";
import { actionButtonHtml, dateLabel, escapeHtml, gotoButtonHtml } from "../helpers";
import { recordsOf, textOf } from "./antivirus";
import { behaviorFlags, evaluationFieldIds as ids } from "./evaluation";
import {
  humanizeLabel,
  malwareFamilyLabel,
  riskScoreText,
  scanModeLabel,
  scanPresetLabel,
  severityLabel,
  verdictLabel,
} from "./labels";
import { emptyCardHtml } from "./scans-page";
import { isNotCurrent, notCurrentClass, notCurrentPill } from "../page-parts";

const antivirusTabs: [PageState["antivirusTab"], string][] = [
  ["realtime", "Real-Time Protection"],
  ["exclusions", "Exclusions"],
];

function exclusionsTabHtml(state: PageState): string {
  const busy = state.antivirusSyncing;
  const addButton = actionButtonHtml("antivirus-add-exclusion", "Add exclusion", "suite-cta secondary", {}, busy);
  const exclusions = recordsOf(state.antivirusExclusions);
  const card =
    exclusions.length === 0
      ? emptyCardHtml(
          "PATH",
          "No exclusions added",
          "Exclude local files or folders when you intentionally trust them and want desktop scans to skip them.",
          addButton,
        )
      : `<article class="suite-card suite-card-list">
          <div class="suite-inline-head"><h3>Local scan exclusions</h3>${addButton}</div>
          ${exclusions
            .map(
              (exclusion) => `<div class="suite-list-row">
                <div>
                  <strong>${escapeHtml(textOf(exclusion, "value"))}</strong>
                  <p class="suite-muted">Applied locally before quick and full scan walks on this Mac.</p>
                </div>
                ${actionButtonHtml("remove-antivirus-exclusion", "Remove", "suite-mini-btn", { id: textOf(exclusion, "id") }, busy)}
              </div>`,
            )
            .join("")}
        </article>`;
  return `${card}
    <p class="suite-muted">Local exclusions are stored on this Mac by the desktop agent. They affect endpoint scan walks only and do not disable cloud verdicting for other surfaces.</p>`;
}

function summaryCardHtml(title: string, line: string, detail?: string): string {
  return `<article class="suite-card">
    <h3>${escapeHtml(title)}</h3>
    <p>${escapeHtml(line)}</p>
    ${detail === undefined ? "" : `<p class="suite-muted">${escapeHtml(detail)}</p>`}
  </article>`;
}

const assessmentLine = (assessment: unknown) =>
  `${verdictLabel(member(assessment, "verdict"))} \u2022 ${malwareFamilyLabel(member(assessment, "malware_family"))} \u2022 ${riskScoreText(member(assessment, "risk_score"))} risk`;

function summaryCardsHtml(state: PageState, scans: readonly unknown[]): string {
  const coverage = member(state.antiMalwarePolicy, "coverage");
  const families =
    typeof coverage === "object" && coverage !== null
      ? Object.values(coverage).filter((active) => active === true).length
      : 0;
  const job = state.antivirusActiveJob;
  const latestScan = job
    ? summaryCardHtml(
        "Latest scan",
        `${humanizeLabel(job.status)} \u2022 ${scanPresetLabel(job.scanType)} \u2022 ${job.filesScanned} files scanned`,
        `${job.detections} detection(s) \u2022 ${job.quarantined} quarantined`,
      )
    : summaryCardHtml(
        "Latest scan",
        "No desktop scan has been recorded from this Mac yet.",
        "Run a quick or full scan to populate endpoint history.",
      );
  const evaluation = state.antiMalwareLatestEvaluation;
  const source = member(evaluation, "assessment") ? evaluation : scans[0];
  const assessment = member(source, "assessment");
  const latestVerdict = assessment
    ? summaryCardHtml(
        "Latest anti-malware verdict",
        assessmentLine(assessment),
        dateLabel(member(source, "created_at")),
      )
    : summaryCardHtml(
        "Latest anti-malware verdict",
        "No anti-malware verdict has been recorded from this Mac yet.",
        "Run a live artifact evaluation to populate behavioral verdicts.",
      );
  return `<div class="suite-three-col">
    ${summaryCardHtml("Coverage", `${families} malware families active`)}
    ${latestScan}
    ${latestVerdict}
  </div>`;
}

function recentVerdictsCardHtml(state: PageState, scans: readonly unknown[]): string {
  const quarantined = recordsOf(state.quarantineItems).length;
  const shown = scans.slice(0, 5);
  const rows = shown
    .map((scan) => {
      const assessment = member(scan, "assessment");
      const reasons = member(assessment, "reasons");
      const given = Array.isArray(reasons) ? reasons.filter((reason) => typeof reason === "string") : [];
      const reasonText = given.length > 0 ? given.join(" \u2022 ") : "No reasons recorded.";
      return `<div class="suite-list-row">
        <div>
          <strong>${escapeHtml(textOf(member(scan, "artifact"), "name"))}</strong>
          <p>${escapeHtml(`${verdictLabel(member(assessment, "verdict"))} \u2022 ${malwareFamilyLabel(member(assessment, "malware_family"))} \u2022 ${severityLabel(member(assessment, "severity"))} severity \u2022 ${scanModeLabel(member(scan, "scan_mode"))}`)}</p>
          <p class="suite-muted">${escapeHtml(reasonText)}</p>
        </div>
        <span class="suite-muted">${escapeHtml(dateLabel(member(scan, "created_at")))}</span>
      </div>`;
    })
    .join("");
  const quarantineLine =
    quarantined === 0
      ? "No quarantined items are waiting for review on this Mac."
      : `${quarantined} quarantined item(s) are waiting for review on this Mac.`;
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head">
      <h3>Quarantine &amp; recent verdicts</h3>
      <span class="suite-muted">${quarantined} quarantined \u2022 ${shown.length} recent verdicts</span>
    </div>
    <div class="suite-list-row">
      <div><strong>Quarantine</strong><p class="suite-muted">${escapeHtml(quarantineLine)}</p></div>
      ${gotoButtonHtml("quarantine", "Review")}
    </div>
    ${rows || `<p class="suite-muted">No anti-malware evaluations have been recorded yet.</p>`}
  </article>`;
}

function textFieldHtml(label: string, id: string, value: string): string {
  return `<label>${escapeHtml(label)}<input id="${id}" type="text" value="${escapeHtml(value)}" autocomplete="off" spellcheck="false"></label>`;
}

function selectFieldHtml(label: string, id: string, options: readonly string[]): string {
  const choices = options
    .map((option, index) => `<option value="${option}"${index === 0 ? " selected" : ""}>${option}</option>`)
    .join("");
  return `<label>${escapeHtml(label)}<select id="${id}">${choices}</select></label>`;
}

function evaluationCardHtml(state: PageState): string {
  const busy = state.antiMalwareLoading || state.antiMalwareEvaluating;
  const flags = behaviorFlags
    .map(
      ([, id, label, checked]) =>
        `<label class="suite-muted"><input id="${id}" type="checkbox"${checked ? " checked" : ""}> ${escapeHtml(label)}</label>`,
    )
    .join("");
  return `<article class="suite-card suite-card-list">
    <h3>Run live anti-malware evaluation</h3>
    <p>Submit one suspicious desktop artifact through the production anti-malware engine.</p>
    <div class="suite-feedback-form">
      <div class="suite-three-col">
        ${textFieldHtml("Device ID", ids.deviceId, "desktop-primary")}
        ${selectFieldHtml("Scan mode", ids.scanMode, ["on_demand", "real_time", "scheduled"])}
        ${selectFieldHtml("Artifact type", ids.artifactType, ["file", "process", "memory", "archive"])}
        ${selectFieldHtml("Reputation", ids.reputation, ["suspicious", "unknown", "trusted", "malicious"])}
        ${textFieldHtml("Artifact name", ids.name, "invoice_review.scr")}
        ${textFieldHtml("Artifact size", ids.size, "248832")}
      </div>
      ${textFieldHtml("Artifact SHA256", ids.sha256, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")}
    </div>
    <div class="suite-three-col">${flags}</div>
    <div class="suite-feedback-form">
      <div class="suite-three-col">
        ${textFieldHtml("Mass file modifications", ids.massModifications, "48")}
        ${textFieldHtml("Outbound connections", ids.outbound, "7")}
        ${textFieldHtml("DNS entropy score", ids.dnsEntropy, "0.84")}
      </div>
    </div>
    <div class="suite-inline-actions">
      ${actionButtonHtml("anti-malware-evaluate", busy ? "Evaluating..." : "Run evaluation", "suite-cta", {}, busy)}
      ${gotoButtonHtml("security-scans", "Open scans")}
    </div>
  </article>`;
}

function realtimeTabHtml(state: PageState, notCurrent: boolean): string {
  const scans = recordsOf(state.antiMalwareScans);
  const suspicious = scans.filter((scan) => member(member(scan, "assessment"), "verdict") !== "clean").length;
  const antivirusLine = state.antivirusSyncing ? "Syncing antivirus state..." : state.antivirusStatusMessage;
  const antiMalwareLine =
    state.antiMalwareLoading || state.antiMalwareEvaluating
      ? "Syncing anti-malware state..."
      : state.antiMalwareMessage;
  return `<div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      <span class="suite-pill ${suspicious > 0 ? "off" : "on"}">${suspicious} suspicious verdict(s)</span>
    </div>
    <p class="suite-muted">${escapeHtml(antivirusLine)}</p>
    <p class="suite-muted">${escapeHtml(antiMalwareLine)}</p>
    ${summaryCardsHtml(state, scans)}
    ${recentVerdictsCardHtml(state, scans)}
    ${evaluationCardHtml(state)}`;
}

export function antivirusPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "antivirusSyncing", "antiMalwareLoading");
  const refreshing = state.antivirusSyncing || state.antiMalwareLoading;
  const tabs = antivirusTabs
    .map(([tab, label]) =>
      actionButtonHtml("antivirus-tab", label, state.antivirusTab === tab ? "active" : "", { tab }),
    )
    .join("");
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    <div class="suite-page-head inline">
      <div>
        <h2>Antivirus &amp; Anti-malware</h2>
        <p>Review live endpoint scan readiness, quarantine state, and behavioral malware verdicts for this Mac.</p>
      </div>
      ${actionButtonHtml("antivirus-refresh-state", refreshing ? "Refreshing..." : "Refresh", "suite-cta secondary", {}, refreshing)}
    </div>
    <div class="suite-tab-row">${tabs}</div>
    ${state.antivirusTab === "exclusions" ? exclusionsTabHtml(state) : realtimeTabHtml(state, notCurrent)}
  </section>`;
}
