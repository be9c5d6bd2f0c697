// Settings: five tabs of shortcuts and local on/off settings kept in the toggles map.
import type { PageState, SuitePage } from "../../contracts/suite";
import { actionButtonHtml, escapeHtml, gotoButtonHtml, toggleButtonHtml } from "../helpers";
import { suiteChoices, type SuiteState } from "../state";
type Toggles = PageState["toggles"];

const tabLabels: Record<SuiteState["settingsTab"], string> = {
  features: "Features",
  general: "General",
  notifications: "Notifications",
  troubleshooting: "Troubleshooting",
  privacy: "Privacy",
};

const shortcutGroups: [string, [SuitePage, string][]][] = [
  [
    "Security",
    [
      ["security-scans", "Scans"],
      ["security-antivirus", "Antivirus"],
      ["security-liveupdate", "LiveUpdate"],
      ["secure-file-eraser", "Secure File Eraser"],
      ["wifi-security", "Wi-Fi Security"],
      ["vulnerability-management", "Vulnerability Management"],
      ["data-loss-prevention", "Data Loss Prevention"],
      ["safe-web", "Safe Web"],
      ["phishing-protection", "Phishing Protection"],
      ["scam-protection", "Scam Protection"],
      ["password-vault", "Password Vault"],
    ],
  ],
  [
    "Performance",
    [
      ["performance-battery-optimizer", "Battery Optimizer"],
      ["performance-memory-cleaner", "Memory Cleaner"],
      ["performance-file-cleanup", "File Cleanup"],
      ["performance-startup", "Startup Manager"],
    ],
  ],
  [
    "Support",
    [
      ["help-center", "Help Center"],
      ["diagnostics", "Diagnostics"],
      ["community", "Community"],
    ],
  ],
];

function toggleRowHtml(toggles: Toggles, label: string, key: string): string {
  return `<div class="suite-list-row">
    <span>${escapeHtml(label)}</span>
    ${toggleButtonHtml(key, toggles[key] === true)}
  </div>`;
}

function featuresTabHtml(): string {
  const groups = shortcutGroups
    .map(
      ([heading, links]) => `<h3>${escapeHtml(heading)}</h3>
      <div class="suite-link-grid settings">${links.map(([page, label]) => gotoButtonHtml(page, label)).join("")}</div>`,
    )
    .join("");
  return `<div class="suite-inline-info"><strong>Feature shortcuts</strong> Every tile below routes to a real screen or workflow.</div>
    <article class="suite-settings-group">${groups}</article>`;
}

function generalTabHtml(toggles: Toggles): string {
  return `<article class="suite-settings-group">
    ${toggleRowHtml(toggles, "Enable Expert Mode", "expert_mode")}
    ${toggleRowHtml(toggles, "Show app icon in menu bar", "settings_menu_bar")}
    ${toggleRowHtml(toggles, "Open app when Mac starts up", "settings_open_at_startup")}
  </article>`;
}

function notificationsTabHtml(toggles: Toggles): string {
  return `<article class="suite-settings-group">
    <h3>Do Not Disturb</h3>
    ${toggleRowHtml(toggles, "Disable notifications while in Focus", "settings_notifications_focus")}
    ${toggleRowHtml(toggles, "Disable notifications in full screen apps", "settings_notifications_fullscreen")}
  </article>
  <article class="suite-settings-group">
    <h3>Secure VPN</h3>
    ${toggleRowHtml(toggles, "Notify when VPN turns on or off", "settings_vpn_toggle")}
    ${toggleRowHtml(toggles, "Notify on public networks", "settings_vpn_public")}
  </article>`;
}

const troubleshootingRows: [string, string, SuitePage][] = [
  ["Help Center", "Review guides for account, protection, and device workflows.", "help-center"],
  ["Diagnostics", "Generate a live desktop snapshot and route-health summary.", "diagnostics"],
  ["Community", "Open product feedback and workflow follow-up tools.", "community"],
];

function troubleshootingTabHtml(): string {
  const rows = troubleshootingRows
    .map(
      ([title, sentence, page]) => `<div class="suite-list-row">
        <div><h4>${escapeHtml(title)}</h4><p class="suite-muted">${escapeHtml(sentence)}</p></div>
        ${gotoButtonHtml(page, "Open")}
      </div>`,
    )
    .join("");
  return `<article class="suite-settings-group">${rows}</article>`;
}

function privacyTabHtml(toggles: Toggles): string {
  return `<article class="suite-settings-group">
    <p class="suite-muted">Choose what telemetry and personalized offers stay enabled on this desktop.</p>
    ${toggleRowHtml(toggles, "Community watch", "settings_community_watch")}
    ${toggleRowHtml(toggles, "Share app-usage data", "settings_usage_data")}
    ${toggleRowHtml(toggles, "Personalized discounts", "settings_discounts")}
    <div class="suite-inline-actions">${actionButtonHtml("open-feedback-modal", "Rate experience")}</div>
  </article>`;
}

export function settingsTabHtml(state: PageState): string {
  switch (state.settingsTab) {
    case "general":
      return generalTabHtml(state.toggles);
    case "notifications":
      return notificationsTabHtml(state.toggles);
    case "troubleshooting":
      return troubleshootingTabHtml();
    case "privacy":
      return privacyTabHtml(state.toggles);
    default:
      return featuresTabHtml();
  }
}

export function settingsPageHtml(state: PageState): string {
  const tabRow = suiteChoices.settingsTab
    .map((tab) => actionButtonHtml("settings-tab", tabLabels[tab], state.settingsTab === tab ? "active" : "", { tab }))
    .join("");
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Settings</h2>
      <p>Customize how protections, notifications, and support workflows behave on this desktop.</p>
    </div>
    <div class="suite-tab-row">${tabRow}</div>
    ${settingsTabHtml(state)}
  </section>`;
}
