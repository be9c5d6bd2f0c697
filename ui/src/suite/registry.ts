// Where the suite's page families plug in. A family is a folder ui/src/suite/<family>/ whose
// index.ts is imported by the suite entry before it starts; at its top level it calls:
//   registerPages({ "smart-firewall": smartFirewallPageHtml, ... })   page key -> renderer
//   provideRefreshes({ refreshSmartFirewall, ... })                    the loader table's operations
//   registerActions({ "firewall-sync-policy": (args) => ..., ... })    data-suite-action -> handler
//   provideSuiteOperations({ feedHealth, ... })                         helpers other pages call
//   onSuiteRender((page) => { ... })                                   after every render
//   onSuiteClose(() => { ... })                                         when the suite closes
// The names each family may register are declared in its file of ui/src/contracts/suite/.
// Nothing a family did not register is an error: its page draws an unavailable state, its loader
// and actions are skipped, and the operations fall back to their empty results.
import type {
  ActionHandler,
  PageRenderer,
  RefreshName,
  RefreshOperation,
  SuiteAction,
  SuiteOperations,
  SuitePage,
} from "../contracts/suite";

export const pageRenderers: Partial<Record<SuitePage, PageRenderer>> = {};
export const actionHandlers: Partial<Record<SuiteAction, ActionHandler>> = {};
export const refreshes: Partial<Record<RefreshName, RefreshOperation>> = {};
export const operations: Partial<SuiteOperations> = {};
const renderListeners: ((page: string) => void)[] = [];
const closeListeners: (() => void)[] = [];

export function registerPages(pages: Partial<Record<SuitePage, PageRenderer>>): void {
  Object.assign(pageRenderers, pages);
}

export function registerActions(actions: Partial<Record<SuiteAction, ActionHandler>>): void {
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

export function onSuiteClose(listener: () => void): void {
  closeListeners.push(listener);
}

export function notifyClosed(): void {
  for (const listener of closeListeners) listener();
}
