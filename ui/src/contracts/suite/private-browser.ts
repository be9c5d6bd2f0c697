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
  /** The installation of this device, else the first listed, else null. */
  currentPrivateBrowserInstallation(state: PageState): Json | null;
  /** The first active session of this device, else the first active one, else null. */
  activePrivateBrowserSession(state: PageState): Json | null;
  /** "Balanced", "Hardened", "Lockdown", or "Unknown" for any other value. */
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
