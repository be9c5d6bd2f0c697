// The frame's side of the suite: members the main page answers itself, the frame's own actions
// (navigation, tabs, local selections, account refresh, sign-out) and those of its general pages.
import type { PageState } from "./pages";

export interface FeedbackSubmission {
  category: string;
  message: string;
  page: string;
}

export interface RouteRequests {
  connects: number;
  disconnects: number;
}

export interface FrameSuiteMembers {
  /** The running release, "unknown" when the main page knows none. */
  getAppVersion(): string;
  /** Opens the support e-mail; rejects with the error text of the hand-off. */
  submitFeedback(submission: FeedbackSubmission): Promise<void>;
  /** The suite closed towards the VPN view: the main page shows its map again. */
  onBackToVpn(): void;
  onOpenStateChange(open: boolean): void;
  /** Whether the last agent status says connected. */
  getVpnConnected(): boolean;
  /** Whether the latest agent status refresh failed. */
  getAgentStatusFailed(): boolean;
  /** How many connects and disconnects the route was asked for so far, by any control. */
  getRouteRequests(): RouteRequests;
  /** The selected region's name. */
  getSelectedRegion(): string;
  /** Waits for one back-end sync round. */
  onRefreshAccount(): Promise<void>;
}

export interface FrameOperations {
  feedbackModalHtml(state: PageState): string;
}

export type FrameAction =
  | "goto"
  | "close-suite"
  | "home-panel"
  | "scans-tab"
  | "file-cleanup-tab"
  | "device-tab"
  | "settings-tab"
  | "antivirus-tab"
  | "store-prev"
  | "store-next"
  | "store-dot"
  | "swap-safe-web-device"
  | "close-private-browser-modal"
  | "toggle"
  | "password-vault-select"
  | "browser-extension-install"
  | "cleanup-cycle-schedule"
  | "assistant-fill-brief"
  | "dismiss-inbox-item"
  | "refresh-account"
  | "sign-out"
  // Settings, Community and the single-toggle workflow pages
  | "open-feedback-modal"
  | "close-feedback-modal"
  | "submit-feedback-modal"
  | "toggle-safe-call"
  | "toggle-safe-email"
  | "toggle-scam-support"
  | "toggle-scam-reimbursement"
  | "toggle-password-vault"
  | "toggle-antitrack";
