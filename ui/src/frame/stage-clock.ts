// The dashboard's one clock for what moves while nobody touches it: the map's particles, the
// status dot's pulse, the route path's flow and the bars and meters easing to new figures. On a
// machine without a GPU every frame in which anything moved costs the window a composite of its
// whole stage (measured: 150-200 ms of processor time, whatever moved), so they all move together,
// in one frame, and only as often as their motion needs. The clock runs only while one of them
// can be seen.
//
// The CSS animations it drives are declared paused in the style sheet, so the engine never runs
// them at its own rate, and are stepped here; the short transitions the periodic figures start
// are taken over the same way once they are written.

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
const adopted = new Map<Animation, number>();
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

function transitionEnd(animation: Animation): number {
  const timing = animation.effect?.getComputedTiming();
  return Number(timing?.endTime ?? 0);
}

function stepTransitions(now: number): void {
  for (const [transition, origin] of adopted) {
    const at = now - origin;
    if (transition.playState === "idle") {
      adopted.delete(transition);
    } else if (at >= transitionEnd(transition)) {
      adopted.delete(transition);
      transition.finish();
    } else {
      transition.currentTime = at;
    }
  }
}

function finishTransitions(): void {
  for (const transition of adopted.keys()) if (transition.playState !== "idle") transition.finish();
  adopted.clear();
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
      finishTransitions();
      return;
    }
    stepAnimations(now);
    stepTransitions(now);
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

/**
 * The transitions running under `root` (just started by a write) advance on the clock from now
 * on. While the clock stands they run as the engine runs them.
 */
export function followTransitions(root: Element): void {
  if (!running()) return;
  const now = clock.now ?? performance.now();
  for (const animation of animationsOf(root, true)) {
    if (adopted.has(animation) || animation.playState !== "running" || !isTransition(animation)) continue;
    animation.pause();
    adopted.set(animation, now - Number(animation.currentTime ?? 0));
  }
}

function isTransition(animation: Animation): boolean {
  return typeof CSSTransition === "function" && animation instanceof CSSTransition;
}
