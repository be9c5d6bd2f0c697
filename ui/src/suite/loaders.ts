// The loader table: which module refreshes a page starts when it is shown, in table order.
import { refreshes, type RefreshName } from "./registry";
import { suiteState } from "./state";

export interface LoaderOptions {
  forcePrivateBrowser?: boolean;
  hydrateColdCleanupWorkspace?: boolean;
}

interface Loader {
  name: RefreshName;
  pages: readonly string[];
  /** Also runs on any page when this holds. */
  always?: (options: LoaderOptions) => boolean;
}

const coldCleanupWorkspace = (options: LoaderOptions) =>
  options.hydrateColdCleanupWorkspace === true &&
  (suiteState.batteryOptimizerTelemetry === null || suiteState.cleanupDeviceId === "" || suiteState.memoryCleanerSnapshot === null);

export const loaderTable: readonly Loader[] = [
  { name: "refreshBreachProtection", pages: ["identity", "security"] },
  { name: "refreshPasswordVault", pages: ["password-vault", "security", "identity"] },
  {
    name: "refreshPrivateBrowser",
    pages: ["privacy", "security", "scam-protection"],
    always: (options) => options.forcePrivateBrowser === true,
  },
  { name: "refreshSafeEmail", pages: ["safe-email", "security", "scam-protection"] },
  { name: "refreshAssistantLane", pages: ["home", "security", "scam-protection"] },
  { name: "refreshMlInbox", pages: ["home", "security", "scam-protection", "phishing-protection"] },
  { name: "refreshPhishingProtection", pages: ["phishing-protection", "security", "scam-protection"] },
  { name: "refreshScamProtection", pages: ["home", "security", "scam-protection"] },
  { name: "refreshSafeWeb", pages: ["safe-web", "safe-web-device", "security", "scam-protection"] },
  { name: "refreshSafeSms", pages: ["safe-sms", "security", "scam-protection"] },
  { name: "refreshThreatIntel", pages: ["home", "safe-web", "safe-web-device", "security", "scam-protection"] },
  { name: "refreshSecureCalendar", pages: ["secure-calendar", "security"] },
  { name: "refreshSecureFileEraser", pages: ["secure-file-eraser", "security"] },
  { name: "refreshDlp", pages: ["home", "data-loss-prevention", "security"] },
  { name: "refreshRansomware", pages: ["ransomware-protection", "security"] },
  { name: "refreshCloudBackup", pages: ["home", "cloud-backup", "security"] },
  { name: "refreshIncidentResponse", pages: ["security"] },
  { name: "refreshWifiSecurity", pages: ["wifi-security", "security"] },
  { name: "refreshVulnerabilityManagement", pages: ["vulnerability-management", "security"] },
  { name: "refreshAntivirus", pages: ["home", "security", "security-scans", "security-antivirus", "quarantine"] },
  { name: "refreshSmartFirewall", pages: ["smart-firewall", "security"] },
  { name: "refreshIdsIps", pages: ["intrusion-prevention", "security"] },
  {
    name: "refreshPerformanceModules",
    pages: [
      "home",
      "performance",
      "performance-battery-optimizer",
      "performance-memory-cleaner",
      "performance-file-cleanup",
    ],
    always: coldCleanupWorkspace,
  },
];

/** The refreshes a page starts, in table order. */
export function pageLoaderNames(page: string, options: LoaderOptions = {}): RefreshName[] {
  return loaderTable
    .filter((loader) => loader.pages.includes(page) || loader.always?.(options) === true)
    .map((loader) => loader.name);
}

/** Starts the page's refreshes without waiting; a refresh no family provided is skipped. */
export function runPageLoaders(page: string, options: LoaderOptions = {}): void {
  for (const name of pageLoaderNames(page, options)) void refreshes[name]?.();
}

// The refreshes an account refresh repeats and waits for, one after another.
const accountRefreshNames: readonly RefreshName[] = [
  "refreshBreachProtection",
  "refreshPrivateBrowser",
  "refreshSafeEmail",
  "refreshSafeWeb",
  "refreshSafeSms",
  "refreshSecureCalendar",
  "refreshSecureFileEraser",
  "refreshDlp",
  "refreshRansomware",
  "refreshCloudBackup",
  "refreshIncidentResponse",
  "refreshWifiSecurity",
  "refreshVulnerabilityManagement",
  "refreshSmartFirewall",
  "refreshIdsIps",
  "refreshPerformanceModules",
];

// Home's own performance refresh is not repeated by an account refresh.
const accountPerformancePages = ["performance", "performance-battery-optimizer", "performance-memory-cleaner", "performance-file-cleanup"];

export async function refreshAccountModules(page: string): Promise<void> {
  for (const name of accountRefreshNames) {
    const pages = name === "refreshPerformanceModules" ? accountPerformancePages : loaderTable.find((entry) => entry.name === name)!.pages;
    const applies = pages.includes(page) || (name === "refreshPrivateBrowser" && suiteState.privateBrowserModalOpen);
    if (applies) await refreshes[name]?.();
  }
}
