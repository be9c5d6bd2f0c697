// Where the suite's page families plug in. A family is a folder ui/src/suite/<family>/ whose
// index.ts is imported by the suite entry before it starts; at its top level it calls:
//   registerPages({ "smart-firewall": smartFirewallPageHtml, ... })   page key -> renderer
//   provideRefreshes({ refreshSmartFirewall, ... })                    the loader table's operations
//   registerActions({ "firewall-sync-policy": (args) => ..., ... })    data-suite-action -> handler
//   provideSuiteOperations({ feedHealth, ... })                         helpers other pages call
//   onSuiteRender((page) => { ... })                                   after every render
// Nothing a family did not register is an error: its page draws an unavailable state, its loader
// and actions are skipped, and the operations fall back to their empty results.
/** A page renderer: markup of the page from the suite state, every dynamic text escaped. */
export type PageRenderer = () => string;

/**
 * An action handler. `args` is the clicked element's dataset (data-feedback-token arrives as
 * feedbackToken, data-dryrun as dryrun); the handler checks its arguments and does nothing when
 * one is outside its set. A returned promise is awaited by the dispatcher.
 */
export type ActionHandler = (args: DOMStringMap, element: HTMLElement) => unknown;

/** A module refresh: marks its loading flag, renders, loads, renders again; never rejects. */
export type RefreshOperation = (status?: string) => Promise<unknown>;

export type RefreshName =
  | "refreshBreachProtection"
  | "refreshPasswordVault"
  | "refreshPrivateBrowser"
  | "refreshSafeEmail"
  | "refreshAssistantLane"
  | "refreshMlInbox"
  | "refreshPhishingProtection"
  | "refreshScamProtection"
  | "refreshSafeWeb"
  | "refreshSafeSms"
  | "refreshThreatIntel"
  | "refreshSecureCalendar"
  | "refreshSecureFileEraser"
  | "refreshDlp"
  | "refreshRansomware"
  | "refreshCloudBackup"
  | "refreshIncidentResponse"
  | "refreshWifiSecurity"
  | "refreshVulnerabilityManagement"
  | "refreshAntivirus"
  | "refreshSmartFirewall"
  | "refreshIdsIps"
  | "refreshPerformanceModules";

export interface FeedHealth {
  label: string;
  detail: string;
  tone: string;
}

export interface MlVerdictCardOptions {
  emptyTitle: string;
  emptyDetail: string;
  limit?: number;
  showActions?: boolean;
}

/** Helpers that one family owns and other pages call. */
export interface SuiteOperations {
  feedHealth(feed: unknown): FeedHealth;
  mlVerdictCardsHtml(verdicts: unknown[], options: MlVerdictCardOptions): string;
  assistantLanePanelHtml(): string;
  pendingAssistantApprovals(): unknown[];
  scamBlockCount(): number;
  isSafeSmsEnabled(): boolean;
  incidentResponsePanelHtml(): string;
  privateBrowserModalHtml(): string;
  feedbackModalHtml(): string;
  storeOfferCount(): number;
  performLiveUpdate(): Promise<unknown>;
  performDiagnostics(): Promise<unknown>;
}

export const pageRenderers: Record<string, PageRenderer> = {};
export const actionHandlers: Record<string, ActionHandler> = {};
export const refreshes: Partial<Record<RefreshName, RefreshOperation>> = {};
export const operations: Partial<SuiteOperations> = {};
const renderListeners: ((page: string) => void)[] = [];

export function registerPages(pages: Record<string, PageRenderer>): void {
  Object.assign(pageRenderers, pages);
}

export function registerActions(actions: Record<string, ActionHandler>): void {
  Object.assign(actionHandlers, actions);
}

export function provideRefreshes(operationsByName: Partial<Record<RefreshName, RefreshOperation>>): void {
  Object.assign(refreshes, operationsByName);
}

export function provideSuiteOperations(provided: Partial<SuiteOperations>): void {
  Object.assign(operations, provided);
}

export function onSuiteRender(listener: (page: string) => void): void {
  renderListeners.push(listener);
}

export function notifyRendered(page: string): void {
  for (const listener of renderListeners) listener(page);
}
