// The suite module's entry: finds the suite host, builds the state, wires the events once and
// returns the controller the main module keeps.
import {
  closeSuite,
  closeTopDialog,
  isOwnHashWrite,
  navigateSuite,
  openSuite,
  renderSuite,
  suiteApi,
  suiteFrame,
  updateMobileNav,
  isMobileLayout,
  type SuiteElements,
} from "./frame";
import { isTakenByLayer } from "../frame/modal-layers";
import { runPageLoaders } from "./loaders";
import { restoreSuiteState } from "./persistence";
import { actionHandlers, operations } from "./registry";
import { isSuitePage, suitePageFromHash } from "./routes";
import { suiteState } from "./state";
import type { SuiteController } from "../frame/state";
import type { SuiteAction, SuiteApi } from "../contracts/suite";

export type { SuiteController };

const inertController: SuiteController = {
  open: () => {},
  close: () => {},
  toggle: () => {},
  refresh: () => {},
  runLiveUpdate: async () => {},
  runDiagnostics: async () => {},
  isOpen: () => false,
};

function findElements(): SuiteElements | null {
  const stage = document.getElementById("suite-stage");
  const shell = stage?.querySelector<HTMLElement>(".suite-shell") ?? null;
  const layout = document.getElementById("legacy-layout");
  const host = document.getElementById("suite-page-host");
  const breadcrumb = document.getElementById("suite-breadcrumb");
  if (!stage || !shell || !layout || !host || !breadcrumb) return null;
  return {
    stage,
    shell,
    layout,
    host,
    breadcrumb,
    mobileToggle: document.getElementById("suite-mobile-nav-toggle"),
    mobileCurrent: document.getElementById("suite-mobile-nav-current"),
  };
}

/** The one click listener of the page host: the nearest element with an action decides. */
async function handleSuiteClick(event: Event): Promise<void> {
  const target = event.target instanceof Element ? event.target : null;
  const element = target?.closest<HTMLElement>("[data-suite-action]");
  const host = suiteFrame.elements?.host;
  if (!element || !host?.contains(element)) return;
  const action = element.dataset.suiteAction ?? "";
  if (!Object.hasOwn(actionHandlers, action)) return;
  await actionHandlers[action as SuiteAction]!(element.dataset, element);
}

function onBreadcrumbClick(event: Event): void {
  const target = event.target instanceof Element ? event.target : null;
  const button = target?.closest<HTMLElement>("[data-suite-action='goto']");
  const page = button?.dataset.page;
  if (isSuitePage(page)) navigateSuite(page);
}

/** Escape closes a dialog of the suite first, the suite last; a modal over the suite took it before. */
function onKeyDown(event: KeyboardEvent): void {
  if (!suiteState.isOpen || event.key !== "Escape" || isTakenByLayer(event)) return;
  if (!closeTopDialog()) closeSuite();
}

function onHashChange(event: Event): void {
  const hash = event instanceof HashChangeEvent && event.newURL ? new URL(event.newURL).hash : window.location.hash;
  if (isOwnHashWrite(hash)) return;
  const page = suitePageFromHash(window.location.hash);
  if (page) openSuite(page, { writeHash: false });
  else if (suiteState.isOpen) closeSuite({ clearHash: false, backToVpn: true });
}

function wireEvents(elements: SuiteElements): void {
  for (const button of document.querySelectorAll<HTMLElement>("[data-open-suite]")) {
    button.addEventListener("click", () => openSuite());
  }
  document.getElementById("suite-back-to-vpn")?.addEventListener("click", () => closeSuite());
  for (const button of elements.stage.querySelectorAll<HTMLElement>("[data-suite-nav]")) {
    button.addEventListener("click", () => {
      const page = button.dataset.suiteNav;
      if (isSuitePage(page)) openSuite(page);
    });
  }
  elements.mobileToggle?.addEventListener("click", () => {
    suiteFrame.mobileNavOpen = !suiteFrame.mobileNavOpen;
    updateMobileNav();
  });
  window.addEventListener("resize", () => {
    if (!isMobileLayout()) suiteFrame.mobileNavOpen = false;
    updateMobileNav();
  });
  elements.host.addEventListener("click", (event) => void handleSuiteClick(event));
  elements.breadcrumb.addEventListener("click", onBreadcrumbClick);
  document.addEventListener("keydown", onKeyDown);
  window.addEventListener("hashchange", onHashChange);
}

function openFromAddress(): void {
  const page = suitePageFromHash(window.location.hash);
  if (page && (!suiteState.isOpen || suiteState.page !== page)) openSuite(page, { writeHash: false });
}

export function initUmbravelleSuite(api: Partial<SuiteApi>): SuiteController {
  const elements = findElements();
  if (!elements) return inertController;
  Object.assign(suiteApi, api);
  restoreSuiteState(suiteApi);
  suiteFrame.elements = elements;
  // The stored expert flag governs the dashboard's advanced panels from the first paint on.
  document.body.classList.toggle("expert-mode-enabled", suiteState.toggles.expert_mode === true);
  wireEvents(elements);
  renderSuite();

  openFromAddress();
  setTimeout(openFromAddress, 0);

  return {
    open: (page) => openSuite(page ?? suiteState.page),
    close: () => closeSuite(),
    toggle: () => (suiteState.isOpen ? closeSuite() : openSuite()),
    refresh: () => {
      renderSuite();
      runPageLoaders(suiteState.page, {
        forcePrivateBrowser: suiteState.privateBrowserModalOpen,
        hydrateColdCleanupWorkspace: true,
      });
    },
    runLiveUpdate: async () => {
      await operations.performLiveUpdate?.();
    },
    runDiagnostics: async () => {
      await operations.performDiagnostics?.();
    },
    isOpen: () => suiteState.isOpen,
  };
}

export function resolveSuitePageFromHash(hash: string): string | null {
  return suitePageFromHash(hash);
}
