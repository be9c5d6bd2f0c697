// The Security hub, which leads to every protection page, and Security History.
import type { PageState, SuitePage, SuiteView } from "../../contracts/suite";
import { actionButtonHtml, escapeHtml, gotoButtonHtml } from "../helpers";

interface HubCard {
  icon: string;
  title: string;
  text: string;
  page: SuitePage;
  button: string;
  line: string;
}

function hubCardHtml(card: HubCard): string {
  return `<article class="suite-card">
    <div class="suite-feature-icon">${escapeHtml(card.icon)}</div>
    <h3>${escapeHtml(card.title)}</h3>
    <p>${escapeHtml(card.text)}</p>
    <div class="suite-inline-actions">${gotoButtonHtml(card.page, card.button)}</div>
    <p class="suite-muted">${escapeHtml(card.line)}</p>
  </article>`;
}

function incidentResponsePanel(state: PageState, view: SuiteView): string {
  if (view.operations.incidentResponsePanelHtml) return view.operations.incidentResponsePanelHtml(state, view);
  return `<article class="suite-card">
    <h3>Incident Response</h3>
    <p class="suite-muted">${escapeHtml(state.incidentResponseMessage)}</p>
  </article>`;
}

const hubLinks: [SuitePage, string][] = [
  ["scam-protection", "Scam Protection"],
  ["phishing-protection", "Phishing Protection"],
  ["safe-web", "Safe Web"],
  ["secure-calendar", "Secure Calendar"],
  ["ransomware-protection", "Ransomware Protection"],
  ["cloud-backup", "Cloud Backup"],
  ["secure-file-eraser", "Secure File Eraser"],
  ["data-loss-prevention", "Data Loss Prevention"],
  ["wifi-security", "Wi-Fi Security"],
  ["smart-firewall", "Smart Firewall"],
  ["vulnerability-management", "Vulnerability Management"],
  ["intrusion-prevention", "Intrusion Prevention"],
  ["quarantine", "Quarantine"],
  ["security-history", "Security History"],
  ["password-vault", "Password Vault"],
  ["browser-extensions", "Browser Extensions"],
];

export function securityHubPageHtml(s: PageState, view: SuiteView): string {
  const antiMalwareLine = s.antiMalwareLoading
    ? "Syncing anti-malware telemetry..."
    : s.antiMalwareMessage || s.antivirusStatusMessage;
  const firstRow: HubCard[] = [
    {
      icon: "SCAN",
      title: "Scans",
      text: "Run quick or full endpoint scans and review the latest execution status.",
      page: "security-scans",
      button: "Open",
      line: `Last scan: ${s.lastSmartScanLabel}`,
    },
    {
      icon: "ANTI",
      title: "Antivirus & Anti-malware",
      text: "Live endpoint coverage, quarantine review, and behavioral malware verdicts for this Mac.",
      page: "security-antivirus",
      button: "Open",
      line: antiMalwareLine,
    },
    {
      icon: "SYNC",
      title: "LiveUpdate",
      text: "Keep definitions and remediation policies current.",
      page: "security-liveupdate",
      button: "Open",
      line: `Last update: ${s.liveUpdateLabel}`,
    },
  ];
  const secondRow: HubCard[] = [
    {
      icon: "WIPE",
      title: "Secure File Eraser",
      text: "Dispatch protected erase workflows with approvals, local execution, and signed evidence packages.",
      page: "secure-file-eraser",
      button: "Open",
      line: s.secureFileEraserMessage,
    },
    {
      icon: "DLP",
      title: "Data Loss Prevention",
      text: "Review transfer guardrails, incident queues, and live exfiltration simulations.",
      page: "data-loss-prevention",
      button: "Open",
      line: s.dlpMessage,
    },
    {
      icon: "AUTO",
      title: "Incident Response",
      text: "Investigate orchestration runs, approvals, and remediation outcomes from one place.",
      page: "security",
      button: "Open overview",
      line: s.incidentResponseMessage,
    },
  ];
  const links = hubLinks.map(([page, label]) => gotoButtonHtml(page, label)).join("");
  return `<section class="suite-page-block">
    <div class="suite-page-head inline">
      <div>
        <h2>Security</h2>
        <p>Manage device protection, threat response, and extension coverage.</p>
      </div>
      ${gotoButtonHtml("security-scans", "Run scan", "suite-cta")}
    </div>
    <div class="suite-three-col">${firstRow.map(hubCardHtml).join("")}</div>
    <div class="suite-three-col">${secondRow.map(hubCardHtml).join("")}</div>
    ${incidentResponsePanel(s, view)}
    <div class="suite-link-grid settings">${links}${actionButtonHtml("open-private-browser-modal", "Private Browser")}</div>
  </section>`;
}

export function securityHistoryPageHtml(state: PageState): string {
  const rows = state.activity
    .slice(0, 18)
    .map(
      (entry) => `<div class="suite-list-row">
        <div><strong>${escapeHtml(entry.title)}</strong><p>${escapeHtml(entry.detail)}</p></div>
        <span class="suite-muted">${escapeHtml(entry.timestamp)}</span>
      </div>`,
    )
    .join("");
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Security History</h2>
      <p>Every workflow, extension rollout, and support handoff appears here.</p>
    </div>
    <article class="suite-card suite-card-list">${rows}</article>
  </section>`;
}
