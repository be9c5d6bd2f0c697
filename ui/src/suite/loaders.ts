// The loader table: which module refreshes a page starts when it is shown, in table order.
import type { RefreshName, SuitePage } from "../contracts/suite";
import { refreshes } from "./registry";
import { suiteState } from "./state";

export interface LoaderOptions {
  forcePrivateBrowser?: boolean;
  hydrateColdCleanupWorkspace?: boolean;
}

interface Loader {
  name: RefreshName;
  pages: readonly SuitePage[];
  /** Also runs on any page when this holds. */
  always?: (options: LoaderOptions) => boolean;
  /** An account refresh repeats it, and waits for it, on its pages (true) or on the pages given. */
  account?: true | readonly SuitePage[];
  /** An account refresh also repeats it on any page when this holds. */
  accountAlways?: () => boolean;
}

const coldCleanupWorkspace = (options: LoaderOptions) =>
  options.hydrateColdCleanupWorkspace === true &&
  (suiteState.batteryOptimizerTelemetry === null ||
    suiteState.cleanupDeviceId === "" ||
    suiteState.memoryCleanerSnapshot === null);

const performancePages: SuitePage[] = [
  "performance",
  "performance-battery-optimizer",
  "performance-memory-cleaner",
  "performance-file-cleanup",
];

export const loaderTable: readonly Loader[] = [
  { name: "refreshBreachProtection", pages: ["identity", "security"], account: true },
  { name: "refreshPasswordVault", pages: ["password-vault", "security", "identity"] },
  {
    name: "refreshPrivateBrowser",
    pages: ["privacy", "security", "scam-protection"],
    always: (options) => options.forcePrivateBrowser === true,
    account: true,
    accountAlways: () => suiteState.privateBrowserModalOpen,
  },
  { name: "refreshSafeEmail", pages: ["safe-email", "security", "scam-protection"], account: true },
  { name: "refreshAssistantLane", pages: ["home", "security", "scam-protection"] },
  { name: "refreshMlInbox", pages: ["home", "security", "scam-protection", "phishing-protection"] },
  { name: "refreshPhishingProtection", pages: ["phishing-protection", "security", "scam-protection"] },
  { name: "refreshScamProtection", pages: ["home", "security", "scam-protection"] },
  { name: "refreshSafeWeb", pages: ["safe-web", "safe-web-device", "security", "scam-protection"], account: true },
  { name: "refreshSafeSms", pages: ["safe-sms", "security", "scam-protection"], account: true },
  { name: "refreshThreatIntel", pages: ["home", "safe-web", "safe-web-device", "security", "scam-protection"] },
  { name: "refreshSecureCalendar", pages: ["secure-calendar", "security"], account: true },
  { name: "refreshSecureFileEraser", pages: ["secure-file-eraser", "security"], account: true },
  { name: "refreshDlp", pages: ["home", "data-loss-prevention", "security"], account: true },
  { name: "refreshRansomware", pages: ["ransomware-protection", "security"], account: true },
  { name: "refreshCloudBackup", pages: ["home", "cloud-backup", "security"], account: true },
  { name: "refreshIncidentResponse", pages: ["security"], account: true },
  { name: "refreshWifiSecurity", pages: ["wifi-security", "security"], account: true },
  { name: "refreshVulnerabilityManagement", pages: ["vulnerability-management", "security"], account: true },
  { name: "refreshAntivirus", pages: ["home", "security", "security-scans", "security-antivirus", "quarantine"] },
  { name: "refreshSmartFirewall", pages: ["smart-firewall", "security"], account: true },
  { name: "refreshIdsIps", pages: ["intrusion-prevention", "security"], account: true },
  {
    name: "refreshPerformanceModules",
    pages: ["home", ...performancePages],
    always: coldCleanupWorkspace,
    // Home's own performance refresh is not repeated by an account refresh.
    account: performancePages,
  },
];

const includesPage = (pages: readonly SuitePage[], page: string) => (pages as readonly string[]).includes(page);

/** The refreshes a page starts, in table order. */
export function pageLoaderNames(page: string, options: LoaderOptions = {}): RefreshName[] {
  return loaderTable
    .filter((loader) => includesPage(loader.pages, page) || loader.always?.(options) === true)
    .map((loader) => loader.name);
}

/** Starts the page's refreshes without waiting; a refresh no family provided is skipped. */
export function runPageLoaders(page: string, options: LoaderOptions = {}): void {
  for (const name of pageLoaderNames(page, options)) void refreshes[name]?.();
}

/** Repeats the open page's account-bound refreshes, one after another, in table order. */
export async function refreshAccountModules(page: string): Promise<void> {
  for (const loader of loaderTable) {
    if (!loader.account) continue;
    const pages = loader.account === true ? loader.pages : loader.account;
    if (includesPage(pages, page) || loader.accountAlways?.() === true) await refreshes[loader.name]?.();
  }
}
