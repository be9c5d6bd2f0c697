// The suite frame at run time: the API object, opening, closing and navigating, the address, the
// one render function and the navigation chrome.
import type { PageState, SuiteApi, SuiteView } from "../contracts/suite";
import type { AccountProfile } from "../contracts/suite/account";
import { writeAttribute, writeText } from "../frame/element-text";
import { markFocus } from "../frame/modal-layers";
import { drawWhenPageSeen } from "../frame/page-sight";
import { defaultAccountProfile } from "./constants";
import { syncDialogLayer } from "./dialog-layer";
import { escapeHtml, randomId, shortDateLabel, unavailableMessage, versionOrUnknown } from "./helpers";
import { captureHostState, restoreHostState } from "./keep-fields";
import { runPageLoaders } from "./loaders";
import { persistSuiteState } from "./persistence";
import { notifyClosed, notifyRendered, operations, pageRenderers } from "./registry";
import { isSuitePage, pageTitle, sectionLabel, suitePageHash, suiteRoutes } from "./routes";
import { suiteState, type ActivityEntry, type ActivityTone } from "./state";

/** The members the main module hands in; any may be missing, so every caller checks. */
export const suiteApi: Partial<SuiteApi> = {};

/** A member of the suite API; one the main module did not provide fails like its command would. */
export function suiteMember<K extends keyof SuiteApi>(name: K): SuiteApi[K] {
  const found = suiteApi[name];
  if (typeof found !== "function") throw new Error(`${name} is unavailable`);
  return found as SuiteApi[K];
}

export interface SuiteElements {
  stage: HTMLElement;
  shell: HTMLElement;
  layout: HTMLElement;
  host: HTMLElement;
  breadcrumb: HTMLElement;
  mobileToggle: HTMLElement | null;
  mobileCurrent: HTMLElement | null;
}

/** Frame state kept outside the suite state, and the handles other pages share. */
export const suiteFrame = {
  elements: null as SuiteElements | null,
  /** Addresses this frame assigned whose hash change has not arrived yet. */
  ownHashWrites: [] as string[],
  mobileNavOpen: false,
  /** Counts the times the suite went from closed to open. */
  openings: 0,
  startupAnalysisTimeout: null as ReturnType<typeof setTimeout> | null,
};

export function clearStartupAnalysisTimer(): void {
  if (suiteFrame.startupAnalysisTimeout !== null) clearTimeout(suiteFrame.startupAnalysisTimeout);
  suiteFrame.startupAnalysisTimeout = null;
}

export function isMobileLayout(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(max-width: 920px)").matches;
}

export function currentAccountProfile(): AccountProfile {
  const profile: AccountProfile = { ...defaultAccountProfile };
  // The main page's answer is laid over the default one field by field, whatever it holds.
  const given: unknown = suiteApi.getAccountProfile?.();
  if (typeof given !== "object" || given === null) return profile;
  for (const key of Object.keys(profile) as (keyof AccountProfile)[]) {
    const value = (given as Record<string, unknown>)[key];
    if (typeof value === "string" && value !== "") profile[key] = value;
  }
  return profile;
}

export function logActivity(
  title: string,
  detail: string,
  tone: ActivityTone = "info",
  page?: string,
  label = "Open",
): void {
  const entry: ActivityEntry = { id: randomId("activity"), title, detail, tone, timestamp: shortDateLabel() };
  if (page) {
    entry.ctaLabel = label;
    entry.ctaPage = page;
  }
  suiteState.inbox = [entry, ...suiteState.inbox].slice(0, 8);
  suiteState.activity = [entry, ...suiteState.activity].slice(0, 18);
}

function unbuiltPageHtml(page: string): string {
  const title = pageTitle(page);
  return `<section class="suite-page-block">
    <div class="suite-page-head"><h2>${escapeHtml(title)}</h2></div>
    <article class="suite-empty-card compact"><p class="suite-muted">${escapeHtml(unavailableMessage(title))}</p></article>
  </section>`;
}

/** What the pages read besides the suite state, from the main page's members as they answer now. */
export function currentSuiteView(): SuiteView {
  return {
    connected: suiteApi.getVpnConnected?.() === true,
    agentStatusFailed: suiteApi.getAgentStatusFailed?.() === true,
    accountReadFailed: suiteApi.getAccountReadFailed?.() === true,
    region: suiteApi.getSelectedRegion?.() ?? "",
    appVersion: versionOrUnknown(suiteApi.getAppVersion?.()),
    account: currentAccountProfile(),
    operations,
  };
}

export function currentPageHtml(state: PageState, view: SuiteView): string {
  const page = isSuitePage(state.page) ? state.page : "home";
  const renderer = Object.hasOwn(pageRenderers, page) ? pageRenderers[page] : undefined;
  return renderer ? renderer(state, view) : unbuiltPageHtml(page);
}

let lastRender = { page: "", opening: -1, html: "" };

/** Rebuilds the page host from the suite state and stores the stored subset. */
export function renderSuite(): void {
  const elements = suiteFrame.elements;
  if (!elements) return;
  // The dashboard refreshes the suite every few seconds, minimised too: it is drawn once shown.
  if (document.hidden) {
    persistSuiteState();
    drawWhenPageSeen(renderSuite);
    return;
  }
  const page = suiteState.page;
  const sameOpening = lastRender.opening === suiteFrame.openings && lastRender.page === page;
  const samePage = suiteState.isOpen && sameOpening;
  const html =
    currentPageHtml(suiteState, currentSuiteView()) +
    (operations.privateBrowserModalHtml?.(suiteState) ?? "") +
    (operations.feedbackModalHtml?.(suiteState) ?? "");
  // Unchanged markup keeps its elements, shown or not: a rebuild would only cost layout and paint,
  // would swallow a click whose press and release it fell between, and, while the suite is closed
  // and the dashboard refreshes it every few seconds, would pile up the pages it drops.
  const opener = markFocus();
  if (!sameOpening || html !== lastRender.html || !elements.host.hasChildNodes()) {
    const kept = samePage ? captureHostState(elements.host) : null;
    elements.host.innerHTML = html;
    if (kept) restoreHostState(elements.host, kept);
    else elements.host.scrollTop = 0;
  }
  syncDialogLayer(suiteState.isOpen ? elements.host : null, opener, () => void closeTopDialog());
  renderBreadcrumbs();
  highlightNav();
  lastRender = { page, opening: suiteFrame.openings, html };
  persistSuiteState();
  notifyRendered(page);
}

/**
 * Escape over a dialog: the Private Browser closes first, then the feedback form (a running scan
 * stays). Answers whether one closed.
 */
export function closeTopDialog(): boolean {
  if (suiteState.privateBrowserModalOpen) suiteState.privateBrowserModalOpen = false;
  else if (suiteState.feedbackModalOpen) suiteState.feedbackModalOpen = false;
  else return false;
  renderSuite();
  return true;
}

/** The markup each breadcrumb element was last given. */
const shownBreadcrumbs = new WeakMap<Element, string>();

export function renderBreadcrumbs(): void {
  const elements = suiteFrame.elements;
  if (!elements) return;
  const trail = suiteRoutes[suiteState.page]?.trail ?? suiteRoutes.home!.trail;
  const labels = trail.map((crumb, index) =>
    suiteState.page === "safe-web-device" && index === trail.length - 1
      ? { label: suiteState.selectedScamDevice }
      : crumb,
  );
  const markup = labels
    .map((crumb, index) =>
      index < labels.length - 1 && crumb.page
        ? `<button type="button" class="suite-breadcrumb-btn" data-suite-action="goto" data-page="${escapeHtml(crumb.page)}">${escapeHtml(crumb.label)}</button>`
        : `<span class="suite-breadcrumb-current">${escapeHtml(crumb.label)}</span>`,
    )
    .join('<span class="suite-crumb-sep">\u203a</span>');
  if (shownBreadcrumbs.get(elements.breadcrumb) === markup) return;
  elements.breadcrumb.innerHTML = markup;
  shownBreadcrumbs.set(elements.breadcrumb, markup);
}

function currentSection() {
  return suiteRoutes[suiteState.page]?.primary ?? "home";
}

export function highlightNav(): void {
  const elements = suiteFrame.elements;
  if (!elements) return;
  const section = currentSection();
  for (const button of elements.stage.querySelectorAll<HTMLElement>("[data-suite-nav]")) {
    const active = button.dataset.suiteNav === section;
    button.classList.toggle("active", active);
    writeAttribute(button, "aria-current", active ? "page" : "false");
  }
  const account = elements.stage.querySelector<HTMLElement>("[data-suite-nav='account']");
  if (account) writeText(account, currentAccountProfile().name);
  updateMobileNav();
}

export function updateMobileNav(): void {
  const elements = suiteFrame.elements;
  if (!elements) return;
  const label = sectionLabel(currentSection());
  const unfolded = suiteFrame.mobileNavOpen && isMobileLayout();
  elements.shell.classList.toggle("mobile-nav-open", unfolded);
  if (elements.mobileCurrent) writeText(elements.mobileCurrent, label);
  if (elements.mobileToggle) {
    writeAttribute(elements.mobileToggle, "aria-expanded", unfolded ? "true" : "false");
    writeAttribute(
      elements.mobileToggle,
      "aria-label",
      `${unfolded ? "Hide" : "Show"} sections. Current section: ${label}.`,
    );
  }
}

export function writeSuiteHash(hash: string | null, { replace = false } = {}): void {
  if (replace) {
    // Replacing an entry fires no hash change.
    window.history.replaceState(
      window.history.state,
      "",
      `${window.location.pathname}${window.location.search}${hash ?? ""}`,
    );
    return;
  }
  const target = hash ?? "";
  // The hash change of an assignment arrives later, in no fixed order with timers; it is
  // recognised by its address so the suite's own writes never re-open it.
  if (window.location.hash !== target) suiteFrame.ownHashWrites.push(target);
  window.location.hash = target;
}

/** Whether a hash change is the echo of one of the frame's own writes (and forgets it). */
export function isOwnHashWrite(hash: string): boolean {
  const index = suiteFrame.ownHashWrites.indexOf(hash);
  if (index < 0) return false;
  suiteFrame.ownHashWrites.splice(index, 1);
  return true;
}

export function setSuiteOpen(open: boolean): void {
  const elements = suiteFrame.elements;
  if (!elements) return;
  if (open && !suiteState.isOpen) suiteFrame.openings += 1;
  suiteState.isOpen = open;
  elements.stage.hidden = !open;
  elements.layout.hidden = open;
  suiteApi.onOpenStateChange?.(open);
}

function foldNavInNarrowLayout(): void {
  if (isMobileLayout()) suiteFrame.mobileNavOpen = false;
}

export function openSuite(page: string = suiteState.page, { writeHash = true, replace = false } = {}): void {
  setSuiteOpen(true);
  suiteState.page = page;
  foldNavInNarrowLayout();
  renderSuite();
  runPageLoaders(page, {
    forcePrivateBrowser: suiteState.privateBrowserDeviceId === "",
    hydrateColdCleanupWorkspace: true,
  });
  if (writeHash) writeSuiteHash(suitePageHash(page), { replace });
}

export function navigateSuite(page: string, { writeHash = true, replace = false } = {}): void {
  suiteState.page = page;
  foldNavInNarrowLayout();
  renderSuite();
  runPageLoaders(page);
  if (suiteState.isOpen && writeHash) writeSuiteHash(suitePageHash(page), { replace });
}

export function closeSuite({ clearHash = true, backToVpn = true } = {}): void {
  suiteState.privateBrowserModalOpen = false;
  suiteState.feedbackModalOpen = false;
  setSuiteOpen(false);
  syncDialogLayer(null, null, () => {});
  notifyClosed();
  persistSuiteState();
  if (clearHash) writeSuiteHash(null, { replace: true });
  if (backToVpn) suiteApi.onBackToVpn?.();
}
