// The suite's page keys and the shape of a page renderer.
import type { SuiteState } from "../../suite/state";
import type { AccountProfile } from "./account";
import type { SuiteOperations } from "./index";

/** Every page of the route table; the address of each is "#/suite/" followed by its path. */
export type SuitePage =
  | "home"
  | "security"
  | "scam-protection"
  | "phishing-protection"
  | "safe-web"
  | "safe-web-device"
  | "secure-file-eraser"
  | "secure-calendar"
  | "safe-sms"
  | "safe-call"
  | "safe-email"
  | "scam-support"
  | "scam-reimbursement"
  | "security-scans"
  | "security-antivirus"
  | "security-liveupdate"
  | "ransomware-protection"
  | "cloud-backup"
  | "data-loss-prevention"
  | "wifi-security"
  | "browser-extensions"
  | "smart-firewall"
  | "vulnerability-management"
  | "intrusion-prevention"
  | "quarantine"
  | "security-history"
  | "password-vault"
  | "performance"
  | "performance-battery-optimizer"
  | "performance-memory-cleaner"
  | "performance-file-cleanup"
  | "performance-startup"
  | "privacy"
  | "antitrack"
  | "identity"
  | "dark-web-monitoring"
  | "store"
  | "settings"
  | "help-center"
  | "diagnostics"
  | "community"
  | "account"
  | "account-subscription"
  | "account-settings"
  | "account-billing"
  | "account-devices";

/** What a page reads besides the suite state: the main page's answers and other families' helpers. */
export interface SuiteView {
  /** The VPN route is up. */
  connected: boolean;
  /** The latest agent status refresh failed: nothing read from the agent before it is current. */
  agentStatusFailed: boolean;
  /** The latest read of the account failed: the account is what the agent said before. */
  accountReadFailed: boolean;
  /** The selected region's name. */
  region: string;
  /** The running release, "unknown" when the main page knows none. */
  appVersion: string;
  /** The account profile laid over the default one. */
  account: AccountProfile;
  /** Helpers other families own; a page draws its own fallback for a missing one. */
  operations: Partial<SuiteOperations>;
}

/** The suite state as a page sees it: read, never written. */
export type PageState = Readonly<SuiteState>;

/**
 * A page renderer: the page's markup from the suite state and the view, every dynamic text
 * escaped. It reads nothing else and changes nothing.
 */
export type PageRenderer = (state: PageState, view: SuiteView) => string;
