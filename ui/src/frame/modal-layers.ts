// What covers the page as a modal: the sign-in gate, the onboarding modal, the route overlay and
// the suite's dialogs. While one is open, everything outside the topmost is inert and hidden from
// assistive technology, Tab goes round the topmost's own controls, Escape belongs to it alone, and
// closing it gives focus back to the control that had it when it opened (or to that control's
// counterpart, when the markup around it was rebuilt meanwhile).

export interface LayerOptions {
  /** Its place in the window's stacking order: a layer drawn over another is above it here too. */
  level: number;
  /** What Escape does while the layer is on top; without it Escape does nothing then. */
  onEscape?: () => void;
  /** The page's own keys still act while it is on top (its text tells the user to press them). */
  passesPageKeys?: boolean;
  /** The control to give focus back to, noted before a rebuild took it away; else the focused one. */
  opener?: FocusMark | null;
}

export interface ModalLayer {
  readonly element: HTMLElement;
  /** The layer's markup was rebuilt: the new element takes its place, focus on the same control. */
  replace(element: HTMLElement): void;
  close(): void;
}

/** A focused control and how to find its counterpart after the markup around it was rebuilt. */
export interface FocusMark {
  element: HTMLElement;
  id: string;
  anchorId: string | null;
  selector: string;
  path: number[];
}

interface OpenLayer {
  element: HTMLElement;
  options: LayerOptions;
  opener: FocusMark | null;
  lastFocused: HTMLElement | null;
  /** Where focus was when a rebuild left that control unable to take it (disabled meanwhile). */
  parkedPath: number[] | null;
  order: number;
}

const open: OpenLayer[] = [];
let openings = 0;

/** What the shield changed, with the values it found, so taking it off leaves them as they were. */
const shielded = new Map<Element, { inert: boolean; hidden: string | null }>();

const focusableSelector = "a[href], button, input, select, textarea, summary, [tabindex]";

/** Messages that speak over whatever is open; they hold no control. */
const announcements = "[role='status'], [role='alert']";

function isTabbable(element: Element): element is HTMLElement {
  if (!(element instanceof HTMLElement) || !element.matches(focusableSelector)) return false;
  if (element.tabIndex < 0 || (element as HTMLButtonElement).disabled) return false;
  if (element.closest("[inert]") || element.getClientRects().length === 0) return false;
  return getComputedStyle(element).visibility !== "hidden";
}

/** The controls Tab reaches inside `root`, in document order. */
export function tabStops(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll(focusableSelector)].filter(isTabbable);
}

function focusedElement(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

function pathFrom(ancestor: Element, element: Element): number[] {
  const steps: number[] = [];
  for (let node: Element = element; node !== ancestor && node.parentElement; node = node.parentElement)
    steps.unshift([...node.parentElement.children].indexOf(node));
  return steps;
}

function atPath(ancestor: Element, path: number[]): Element | null {
  let node: Element | undefined = ancestor;
  for (const step of path) node = node?.children[step];
  return node ?? null;
}

/** Notes the focused control, to give focus back to it (or its counterpart) later. */
export function markFocus(): FocusMark | null {
  const element = focusedElement();
  if (!element) return null;
  const anchor = element.parentElement?.closest<HTMLElement>("[id]") ?? null;
  const data = [...element.attributes]
    .filter((attribute) => attribute.name.startsWith("data-"))
    .map((attribute) => `[${attribute.name}="${attribute.value.replace(/["\\]/g, "\\$&")}"]`)
    .join("");
  return {
    element,
    id: element.id,
    anchorId: anchor?.id ?? null,
    selector: data && `${element.tagName.toLowerCase()}${data}`,
    path: anchor ? pathFrom(anchor, element) : [],
  };
}

function findAgain(mark: FocusMark): HTMLElement | null {
  if (mark.element.isConnected) return mark.element;
  if (mark.id) return document.getElementById(mark.id);
  const anchor = mark.anchorId ? document.getElementById(mark.anchorId) : null;
  if (!anchor) return null;
  let found: Element | null;
  try {
    found = mark.selector ? anchor.querySelector(mark.selector) : atPath(anchor, mark.path);
  } catch {
    found = null; // a data value (an agent's id, say) that no selector can spell
  }
  return found instanceof HTMLElement ? found : null;
}

function topLayer(): OpenLayer | undefined {
  return open.reduce<OpenLayer | undefined>(
    (top, layer) =>
      !top ||
      layer.options.level > top.options.level ||
      (layer.options.level === top.options.level && layer.order > top.order)
        ? layer
        : top,
    undefined,
  );
}

function unshield(): void {
  for (const [element, was] of shielded) {
    if (was.inert) element.setAttribute("inert", "");
    else element.removeAttribute("inert");
    if (was.hidden === null) element.removeAttribute("aria-hidden");
    else element.setAttribute("aria-hidden", was.hidden);
  }
  shielded.clear();
}

/** Makes everything beside the topmost layer and its ancestors inert and hidden. */
function shield(): void {
  unshield();
  const top = topLayer();
  if (!top) return;
  for (let node: Element = top.element; node.parentElement && node !== document.body; node = node.parentElement) {
    for (const sibling of node.parentElement.children) {
      if (sibling === node || sibling.matches(`script, style, link, template, ${announcements}`)) continue;
      shielded.set(sibling, { inert: sibling.hasAttribute("inert"), hidden: sibling.getAttribute("aria-hidden") });
      sibling.setAttribute("inert", "");
      sibling.setAttribute("aria-hidden", "true");
    }
  }
}

function focusInto(layer: OpenLayer): void {
  if (layer.element.contains(document.activeElement)) return;
  tabStops(layer.element)[0]?.focus();
}

/** The Escape presses a layer took, which the page's own listeners leave alone. */
const taken = new WeakSet<Event>();

export function isTakenByLayer(event: Event): boolean {
  return taken.has(event);
}

function onKeyDown(event: KeyboardEvent): void {
  const top = topLayer();
  if (!top) return;
  if (event.key === "Escape") {
    taken.add(event);
    event.preventDefault();
    top.options.onEscape?.();
    return;
  }
  if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey) return;
  const stops = tabStops(top.element);
  const index = stops.indexOf(document.activeElement as HTMLElement);
  const wraps = event.shiftKey ? index <= 0 : index < 0 || index === stops.length - 1;
  if (!wraps) return;
  event.preventDefault();
  (event.shiftKey ? stops.at(-1) : stops[0])?.focus();
}

function onFocusIn(event: FocusEvent): void {
  for (const layer of open) {
    if (event.target instanceof HTMLElement && layer.element.contains(event.target)) layer.lastFocused = event.target;
  }
}

let listening = false;

function listen(): void {
  if (listening) return;
  listening = true;
  // Capture, so that the topmost layer has Escape and Tab before the page's own listeners.
  document.addEventListener("keydown", onKeyDown, true);
  document.addEventListener("focusin", onFocusIn, true);
}

function closeLayer(layer: OpenLayer): void {
  const index = open.indexOf(layer);
  if (index < 0) return;
  open.splice(index, 1);
  // Focus that the layer took along (by hiding it) goes back; focus the user moved on stays.
  const lost = !focusedElement() || layer.element.contains(document.activeElement);
  shield();
  if (!lost) return;
  const back = layer.opener && findAgain(layer.opener);
  const top = topLayer();
  if (back && isTabbable(back)) back.focus();
  else if (top) focusInto(top);
}

/** Opens `element` as a modal layer (once: opening an open one hands back the same layer). */
export function openLayer(element: HTMLElement, options: LayerOptions): ModalLayer {
  listen();
  let layer = open.find((entry) => entry.element === element);
  if (!layer) {
    openings += 1;
    layer = {
      element,
      options,
      opener: options.opener ?? markFocus(),
      lastFocused: null,
      parkedPath: null,
      order: openings,
    };
    if (layer.opener && element.contains(layer.opener.element)) layer.opener = null;
    open.push(layer);
    if (topLayer() === layer) focusInto(layer);
    shield();
  }
  const entry = layer;
  return {
    get element() {
      return entry.element;
    },
    replace(next: HTMLElement) {
      const previous = entry.element;
      if (next === previous) return;
      const last = entry.lastFocused;
      const path = last && last !== previous && previous.contains(last) ? pathFrom(previous, last) : entry.parkedPath;
      entry.element = next;
      entry.lastFocused = null;
      entry.parkedPath = null;
      shield();
      if (topLayer() !== entry || next.contains(document.activeElement)) return;
      const same = path && atPath(next, path);
      if (same && isTabbable(same)) {
        same.focus();
      } else if (path) {
        // Focus waits on the layer itself until the control can take it again.
        entry.parkedPath = path;
        next.tabIndex = -1;
        next.focus({ preventScroll: true });
      } else {
        focusInto(entry);
      }
    },
    close() {
      closeLayer(entry);
    },
  };
}

/** Closes the layer of `element`, when it is open. */
export function closeLayerOf(element: HTMLElement): void {
  const layer = open.find((entry) => entry.element === element);
  if (layer) closeLayer(layer);
}

/** Whether a layer is open whose page behind must not act on the keyboard's keys. */
export function layerHoldsPageKeys(): boolean {
  const top = topLayer();
  return top !== undefined && top.options.passesPageKeys !== true;
}
