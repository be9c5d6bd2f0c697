// The suite's pages, their addresses under "#/suite/", navigation sections and breadcrumbs.
import type { SuitePage } from "../contracts/suite";

export type SuiteSection =
  "home" | "security" | "performance" | "privacy" | "identity" | "store" | "settings" | "account";

export interface Crumb {
  label: string;
  page?: SuitePage;
}

export interface SuiteRoute {
  path: string;
  primary: SuiteSection;
  trail: Crumb[];
}

export const suiteHashPrefix = "#/suite/";

const sectionPages: Record<string, SuiteSection & SuitePage> = {
  Security: "security",
  Performance: "performance",
  Privacy: "privacy",
  Identity: "identity",
  Settings: "settings",
  Account: "account",
};

// page key, path, section, trail labels; every label but the last leads to the section page it
// names, except "Safe Web" in the device trail.
const table: [SuitePage, string, SuiteSection, string[]][] = [
  ["home", "home", "home", ["Home"]],
  ["security", "security", "security", ["Security"]],
  ["scam-protection", "security/scam-protection", "security", ["Security", "Scam Protection"]],
  ["phishing-protection", "security/phishing-protection", "security", ["Security", "Phishing Protection"]],
  ["safe-web", "security/safe-web", "security", ["Security", "Safe Web"]],
  ["safe-web-device", "security/safe-web/device", "security", ["Security", "Safe Web", "Device"]],
  ["secure-file-eraser", "security/secure-file-eraser", "security", ["Security", "Secure File Eraser"]],
  ["secure-calendar", "security/secure-calendar", "security", ["Security", "Secure Calendar"]],
  ["safe-sms", "security/safe-sms", "security", ["Security", "Safe SMS"]],
  ["safe-call", "security/safe-call", "security", ["Security", "Safe Call"]],
  ["safe-email", "security/safe-email", "security", ["Security", "Safe Email"]],
  ["scam-support", "security/scam-support", "security", ["Security", "Scam Support"]],
  ["scam-reimbursement", "security/scam-reimbursement", "security", ["Security", "Scam Reimbursement"]],
  ["security-scans", "security/scans", "security", ["Security", "Scans"]],
  ["security-antivirus", "security/antivirus", "security", ["Security", "Antivirus"]],
  ["security-liveupdate", "security/liveupdate", "security", ["Security", "LiveUpdate"]],
  ["ransomware-protection", "security/ransomware-protection", "security", ["Security", "Ransomware Protection"]],
  ["cloud-backup", "security/cloud-backup", "security", ["Security", "Cloud Backup"]],
  ["data-loss-prevention", "security/data-loss-prevention", "security", ["Security", "Data Loss Prevention"]],
  ["wifi-security", "security/wifi-security", "security", ["Security", "Wi-Fi Security"]],
  ["browser-extensions", "security/browser-extensions", "security", ["Security", "Browser Extensions"]],
  ["smart-firewall", "security/smart-firewall", "security", ["Security", "Smart Firewall"]],
  [
    "vulnerability-management",
    "security/vulnerability-management",
    "security",
    ["Security", "Vulnerability Management"],
  ],
  ["intrusion-prevention", "security/intrusion-prevention", "security", ["Security", "Intrusion Prevention"]],
  ["quarantine", "security/quarantine", "security", ["Security", "Quarantine"]],
  ["security-history", "security/history", "security", ["Security", "History"]],
  ["password-vault", "security/password-vault", "security", ["Security", "Password Vault"]],
  ["performance", "performance", "performance", ["Performance"]],
  [
    "performance-battery-optimizer",
    "performance/battery-optimizer",
    "performance",
    ["Performance", "Battery Optimizer"],
  ],
  ["performance-memory-cleaner", "performance/memory-cleaner", "performance", ["Performance", "Memory Cleaner"]],
  ["performance-file-cleanup", "performance/file-cleanup", "performance", ["Performance", "File Cleanup"]],
  ["performance-startup", "performance/startup", "performance", ["Performance", "Startup Manager"]],
  ["privacy", "privacy", "privacy", ["Privacy"]],
  ["antitrack", "privacy/antitrack", "privacy", ["Privacy", "AntiTrack"]],
  ["identity", "identity", "identity", ["Identity"]],
  ["dark-web-monitoring", "identity/dark-web-monitoring", "identity", ["Identity", "Dark Web Monitoring"]],
  ["store", "store", "store", ["Store"]],
  ["settings", "settings", "settings", ["Settings"]],
  ["help-center", "settings/help-center", "settings", ["Settings", "Help Center"]],
  ["diagnostics", "settings/diagnostics", "settings", ["Settings", "Diagnostics"]],
  ["community", "settings/community", "settings", ["Settings", "Community"]],
  ["account", "account", "account", ["Account"]],
  ["account-subscription", "account/subscription", "account", ["Account", "Subscription"]],
  ["account-settings", "account/settings", "account", ["Account", "Profile Settings"]],
  ["account-billing", "account/billing", "account", ["Account", "Billing"]],
  ["account-devices", "account/devices", "account", ["Account", "Devices"]],
];

function trailOf(labels: string[]): Crumb[] {
  return labels.map((label, index) => {
    if (index === labels.length - 1) return { label };
    const page = label === "Safe Web" ? "safe-web" : sectionPages[label];
    return page ? { label, page } : { label };
  });
}

export const suiteRoutes: Readonly<Record<string, SuiteRoute>> = Object.fromEntries(
  table.map(([key, path, primary, labels]) => [key, { path, primary, trail: trailOf(labels) }]),
);

export const suitePageKeys: readonly SuitePage[] = table.map(([key]) => key);

export const suiteRoutesByHash: Readonly<Record<string, SuitePage>> = Object.fromEntries(
  table.map(([key, path]) => [suiteHashPrefix + path, key]),
);

export function isSuitePage(value: unknown): value is SuitePage {
  return typeof value === "string" && Object.prototype.hasOwnProperty.call(suiteRoutes, value);
}

export function suitePageHash(page: string): string {
  return suiteHashPrefix + (suiteRoutes[page]?.path ?? "home");
}

export function normalizeSuiteHash(hash: unknown): string {
  if (typeof hash !== "string" || !hash.startsWith("#")) return "";
  return hash.replace(/\/+$/, "");
}

export function suitePageFromHash(hash: unknown): SuitePage | null {
  const normalized = normalizeSuiteHash(hash);
  return Object.prototype.hasOwnProperty.call(suiteRoutesByHash, normalized) ? suiteRoutesByHash[normalized]! : null;
}

export function pageTitle(page: string): string {
  const trail = suiteRoutes[page]?.trail ?? [];
  return trail[trail.length - 1]?.label ?? "";
}

/** The label of a section's own page (Home, Security, ...). */
export function sectionLabel(section: SuiteSection): string {
  return suiteRoutes[section]?.trail[0]?.label ?? "";
}
