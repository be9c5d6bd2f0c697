// Starts the real suite module in the page skeleton with a stand-in suite API, and takes away
// every listener it added when the test ends (the test document outlives each module instance).
import { vi } from "vitest";
import { freshModules, mountSkeleton, settle } from "./support/page";

export const suiteStorageKey = "warderlyn.desktop.suite.v3";

type Listener = [
  EventTarget,
  string,
  EventListenerOrEventListenerObject,
  boolean | AddEventListenerOptions | undefined,
];
const added: Listener[] = [];
const realAdd = EventTarget.prototype.addEventListener;

EventTarget.prototype.addEventListener = function (type, listener, options) {
  if (listener) added.push([this, type, listener, options]);
  return realAdd.call(this, type, listener, options);
};
// The test window carries its own copy of the method.
const realWindowAdd = window.addEventListener.bind(window);
window.addEventListener = ((
  type: string,
  listener: EventListenerOrEventListenerObject,
  options?: boolean | AddEventListenerOptions,
) => {
  if (listener) added.push([window, type, listener, options]);
  realWindowAdd(type, listener, options);
}) as typeof window.addEventListener;

// Timers of a finished test's suite instance must not act in the next test either.
const timers: ReturnType<typeof setTimeout>[] = [];
const realSetTimeout = globalThis.setTimeout;
globalThis.setTimeout = ((...args: Parameters<typeof setTimeout>) => {
  const timer = realSetTimeout(...args);
  timers.push(timer);
  return timer;
}) as typeof setTimeout;

export function removeSuiteListeners(): void {
  for (const [target, type, listener, options] of added.splice(0)) target.removeEventListener(type, listener, options);
  for (const timer of timers.splice(0)) clearTimeout(timer);
  vi.useRealTimers();
}

export interface StartOptions {
  api?: Record<string, unknown>;
  stored?: unknown;
  hash?: string;
  /** Stand-ins registered over the families before the entry runs (renderers, actions, refreshes). */
  before?: (registry: typeof import("../../../ui/src/suite/registry")) => void;
}

export async function startSuite({ api = {}, stored, hash = "", before }: StartOptions = {}) {
  freshModules();
  mountSkeleton();
  window.history.replaceState(null, "", `/${hash}`);
  if (stored !== undefined)
    window.localStorage.setItem(suiteStorageKey, typeof stored === "string" ? stored : JSON.stringify(stored));
  const registry = await import("../../../ui/src/suite/registry");
  const suite = await import("../../../ui/src/suite/index");
  // After the families registered themselves, so a test's stand-in replaces a family's own.
  before?.(registry);
  const frame = await import("../../../ui/src/suite/frame");
  const { suiteState } = await import("../../../ui/src/suite/state");
  const calls: string[] = [];
  const controller = suite.initUmbravelleSuite({
    getVpnConnected: () => false,
    getSelectedRegion: () => "Netherlands",
    onBackToVpn: () => void calls.push("onBackToVpn"),
    onOpenStateChange: (open: boolean) => void calls.push(`onOpenStateChange(${open})`),
    ...api,
  } as never);
  const host = document.getElementById("suite-page-host")!;
  return {
    suite,
    frame,
    registry,
    state: suiteState,
    controller,
    calls,
    host,
    /** Clicks the element and lets the dispatcher's promise settle. */
    async click(selector: string) {
      const element = document.querySelector<HTMLElement>(selector);
      if (!element) throw new Error(`nothing matches ${selector}`);
      element.click();
      await settle();
    },
    stored: () => JSON.parse(window.localStorage.getItem(suiteStorageKey) ?? "null"),
  };
}

export type StartedSuite = Awaited<ReturnType<typeof startSuite>>;

export const hostile = '<img src=x onerror="window.__hostile=1">"\'</script><script>window.__hostile=1</script>&amp;';

/** Markup that came from data must not have turned into elements or handlers. */
export function injectedNodes(root: ParentNode): string[] {
  const found: string[] = [];
  for (const element of root.querySelectorAll("*")) {
    if (element.tagName === "IMG" || element.tagName === "SCRIPT") found.push(element.outerHTML);
    for (const attribute of element.attributes)
      if (attribute.name.startsWith("on")) found.push(`${element.tagName} ${attribute.name}`);
  }
  return found;
}
