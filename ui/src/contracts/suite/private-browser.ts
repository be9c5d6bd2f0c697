// The private browser, the browser extensions page and the Privacy hub.
import type { PageState } from "./pages";
import type { Json, RefreshOperation } from "./shared";

export interface PrivateBrowserState {
  deviceId: string;
  browserFamily: string;
  controlPlane: Json | null;
  policy: Json | null;
  installations: Json[];
  sessions: Json[];
  events: Json[];
}

/** Every change resolves to a fresh load once its command went through. */
export interface PrivateBrowserSuiteMembers {
  loadPrivateBrowserState(): Promise<PrivateBrowserState>;
  preparePrivateBrowser(): Promise<PrivateBrowserState>;
  startPrivateBrowserSession(): Promise<PrivateBrowserState>;
  endPrivateBrowserSession(sessionId: string): Promise<PrivateBrowserState>;
  setPrivateBrowserEnabled(enabled: boolean): Promise<PrivateBrowserState>;
  cyclePrivateBrowserMode(): Promise<PrivateBrowserState>;
  togglePrivateBrowserPrivateMode(): Promise<PrivateBrowserState>;
  togglePrivateBrowserClearOnExit(): Promise<PrivateBrowserState>;
}

export interface PrivateBrowserOperations {
  /** The modal's markup; empty while it is closed. */
  privateBrowserModalHtml(state: PageState): string;
  /** This device's installation, else the first one; null without any. */
  currentPrivateBrowserInstallation(state: PageState): Json | null;
  /** This device's active session, else the first active one; null without any. */
  activePrivateBrowserSession(state: PageState): Json | null;
  privateBrowserModeLabel(mode: unknown): string;
}

export interface PrivateBrowserRefreshes {
  refreshPrivateBrowser: RefreshOperation;
}

export type PrivateBrowserAction =
  | "open-private-browser-modal"
  | "private-browser-refresh"
  | "private-browser-prepare"
  | "private-browser-start"
  | "private-browser-end"
  | "private-browser-toggle-enabled"
  | "private-browser-cycle-mode"
  | "private-browser-toggle-private-mode"
  | "private-browser-toggle-clear-on-exit";
