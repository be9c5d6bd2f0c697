// Draws one suite page from a state object and a view, without starting the suite.
import type { PageRenderer, SuiteView } from "../../../../ui/src/contracts/suite";
import { defaultAccountProfile } from "../../../../ui/src/suite/constants";
import { initialSuiteState, initialToggles, type SuiteState } from "../../../../ui/src/suite/state";

/** A fresh initial suite state with the given keys replaced. */
export function pageState(overrides: Partial<SuiteState> = {}): SuiteState {
  return { ...initialSuiteState(), ...overrides };
}

/** The initial state with Expert Mode on. */
export function expertState(overrides: Partial<SuiteState> = {}): SuiteState {
  return pageState({ toggles: { ...initialToggles(), expert_mode: true }, ...overrides });
}

/** An idle route in the Netherlands, the default account and no other family loaded. */
export function pageView(overrides: Partial<SuiteView> = {}): SuiteView {
  return {
    connected: false,
    agentStatusFailed: false,
    accountReadFailed: false,
    region: "Netherlands",
    appVersion: "unknown",
    account: { ...defaultAccountProfile },
    operations: {},
    ...overrides,
  };
}

/** The page's markup inside a detached element, to be queried like the page host. */
export function renderPage(renderer: PageRenderer, state = pageState(), view = pageView()): HTMLElement {
  const host = document.createElement("div");
  host.innerHTML = renderer(state, view);
  return host;
}

export const texts = (root: ParentNode, selector: string) =>
  [...root.querySelectorAll(selector)].map((node) => node.textContent?.trim());
