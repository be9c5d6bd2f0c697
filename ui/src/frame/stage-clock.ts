// The dashboard's one clock for what moves while nobody touches it: the map's particles, the
// status dot's pulse, the route path's flow and the bars and meters easing to new figures. Every
// frame in which anything moved costs the window a paint, on the processor where there is no GPU
// (composited there instead, each frame cost 150-200 ms, whatever moved), so they all move
// together, in one frame, and only as often as their motion needs. The clock runs only while one
// of them can be seen.
//
// The CSS animations it drives are declared paused in the style sheet, so the engine never runs
// them at its own rate, and are stepped here. The bars and meters of the periodic figures ease to
// each new value here too, by writing it a frame at a time: left to their CSS transitions, each
// write would cost a burst of frames at the engine's rate, and transitions taken over (paused and
// stepped) are never released by the engine, which grew the web process by megabytes a minute.

import { drawWhenSeen } from "./page-sight";

/**
 * Frames a second while only the resting motion shows: at the resting pace 99 % of the particles
 * cover under 5 px a second (bench/map_particle_speeds.test.ts), so each moves under a pixel a
 * frame; the status dot's pulse takes 8 frames.
 */
export const restingFrameRate = 5;
/** While a route is up or being set up: the particles run two to three times faster and the route's dashes flow. */
export const liveFrameRate = 10;

interface Mover {
  /** Whether what it moves can be seen now. */
  shown: () => boolean;
  /** Frames a second it needs now. */
  rate: () => number;
  /** Draws the frame at `now` (the frame's time, ms). */
  step?: (now: number) => void;
}

const movers: Mover[] = [];
const animated = new Map<Element, Mover>();
const origins = new WeakMap<Animation, number>();
const eases = new Map<HTMLElement, Ease>();
const writes = new Set<() => void>();
const clock = {
  timer: null as ReturnType<typeof setTimeout> | null,
  frame: null as number | null,
  watching: false,
  /** The time of the frame being drawn, or null between frames. */
  now: null as number | null,
};

const running = () => clock.timer !== null || clock.frame !== null || clock.now !== null;
const shownMovers = () => (document.hidden ? [] : [...movers, ...animated.values()].filter((mover) => mover.shown()));
const anyShown = () => shownMovers().length > 0;

/** The interval, ms, that the movers shown now need. */
function frameInterval(): number {
  return 1000 / Math.max(restingFrameRate, ...shownMovers().map((mover) => mover.rate()));
}

function animationsOf(element: Element, subtree = false): Animation[] {
  return typeof element.getAnimations === "function" ? element.getAnimations({ subtree }) : [];
}

/** Moves the paused CSS animations of the driven elements to `now`, each from where it began. */
function stepAnimations(now: number): void {
  for (const [element, mover] of animated) {
    if (!element.isConnected || !mover.shown()) continue;
    for (const animation of animationsOf(element)) {
      let origin = origins.get(animation);
      if (origin === undefined) {
        origin = now - Number(animation.currentTime ?? 0);
        origins.set(animation, origin);
      }
      animation.currentTime = now - origin;
    }
  }
}

/** The CSS "ease" timing function: cubic-bezier(0.25, 0.1, 0.25, 1) at progress `t`. */
export function cssEase(t: number): number {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const [x1, y1, x2, y2] = [0.25, 0.1, 0.25, 1];
  const bezier = (u: number, p1: number, p2: number) => 3 * p1 * u * (1 - u) ** 2 + 3 * p2 * u * u * (1 - u) + u ** 3;
  // Bisection on x: monotonic for these control points, and 24 halvings are well under a pixel.
  let low = 0;
  let high = 1;
  for (let i = 0; i < 24; i += 1) {
    const middle = (low + high) / 2;
    if (bezier(middle, x1, x2) < t) low = middle;
    else high = middle;
  }
  return bezier((low + high) / 2, y1, y2);
}

function stepEases(now: number): void {
  for (const [element, ease] of eases) {
    const progress = ease.duration > 0 ? (now - ease.start) / ease.duration : 1;
    const value = progress >= 1 ? ease.to : ease.from + (ease.to - ease.from) * cssEase(progress);
    element.style.setProperty(ease.property, `${value}%`);
    if (progress >= 1) eases.delete(element);
  }
}

function finishEases(): void {
  for (const [element, ease] of eases) element.style.setProperty(ease.property, `${ease.to}%`);
  eases.clear();
}

function runWrites(): void {
  const due = [...writes];
  writes.clear();
  for (const write of due) write();
}

function runFrame(now: number): void {
  clock.frame = null;
  clock.now = now;
  try {
    runWrites();
    if (!anyShown()) {
      finishEases();
      return;
    }
    stepAnimations(now);
    stepEases(now);
    for (const mover of movers) if (mover.shown()) mover.step?.(now);
    const spent = performance.now() - now;
    clock.timer = setTimeout(requestFrame, Math.max(0, frameInterval() - spent));
  } finally {
    clock.now = null;
  }
}

function requestFrame(): void {
  clock.timer = null;
  clock.frame = requestAnimationFrame(runFrame);
}

/** Starts the clock when something it moves can be seen; call it when that may have changed. */
export function wakeStageClock(): void {
  if (!clock.watching) {
    clock.watching = true;
    document.addEventListener("visibilitychange", wakeStageClock);
  }
  if (!running() && anyShown()) requestFrame();
}

/**
 * Runs `write` in the clock's next frame while the clock runs, so that what it changes is drawn
 * with that frame instead of costing a frame of its own; at once while the clock stands, and once
 * the page is shown again while it cannot be seen. A write asked for again before it runs, runs once.
 */
export function writeWithNextFrame(write: () => void): void {
  if (running()) writes.add(write);
  else drawWhenSeen(write);
}

/** Adds something that moves: `step` runs on every frame of the clock while `shown()` holds. */
export function addStageMover(mover: Mover): void {
  movers.push(mover);
  wakeStageClock();
}

/** Wakes the clock whenever one of `elements` is shown, hidden or changes class. */
export function wakeOnChange(elements: readonly Element[]): void {
  const watch = new MutationObserver(wakeStageClock);
  for (const element of elements) watch.observe(element, { attributes: true, attributeFilter: ["class", "hidden"] });
}

/** The element's CSS animations (declared paused) advance on the clock while `shown()` holds. */
export function driveAnimations(element: Element, shown: () => boolean, rate = () => restingFrameRate): void {
  animated.set(element, { shown, rate });
  wakeStageClock();
}

interface Ease {
  property: "width" | "height";
  from: number;
  to: number;
  start: number;
  duration: number;
}

/** Each eased element's own transition time, ms, read once as the clock takes its transition away. */
const transitionTimes = new WeakMap<HTMLElement, number>();

function takeOverTransition(element: HTMLElement): number {
  let time = transitionTimes.get(element);
  if (time === undefined) {
    time = (Number.parseFloat(getComputedStyle(element).transitionDuration) || 0) * 1000;
    transitionTimes.set(element, time);
    element.style.transition = "none";
  }
  return time;
}

/**
 * Sets a bar's or meter's `property` to `percent` %, easing from where it stands over its own
 * transition time (with the CSS "ease" curve) in the clock's frames while the clock runs; at once,
 * through its CSS transition, while the clock stands.
 */
export function easeFigure(element: HTMLElement, property: "width" | "height", percent: number): void {
  if (!running()) {
    eases.delete(element);
    if (transitionTimes.has(element)) {
      element.style.transition = "";
      transitionTimes.delete(element);
    }
    element.style.setProperty(property, `${percent}%`);
    return;
  }
  const duration = takeOverTransition(element);
  const shown = Number.parseFloat(element.style.getPropertyValue(property));
  const from = Number.isFinite(shown) ? shown : percent;
  if (from === percent) {
    eases.delete(element);
    element.style.setProperty(property, `${percent}%`);
    return;
  }
  // One under way goes on from the value it last showed.
  eases.set(element, { property, from, to: percent, start: clock.now ?? performance.now(), duration });
}
