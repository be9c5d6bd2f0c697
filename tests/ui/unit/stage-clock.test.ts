import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

type Clock = typeof import("../../../ui/src/frame/stage-clock");

// The clock's frames: timers at its rate, each handing over to an animation frame.
let frames: FrameRequestCallback[] = [];
let now = 0;

async function freshClock(): Promise<Clock> {
  vi.resetModules();
  return import("../../../ui/src/frame/stage-clock");
}

/** Runs the animation frame the clock asked for, at `at` ms. */
function runFrame(at: number): void {
  now = at;
  frames.shift()!(at);
}

/** Lets the clock's timer fire and runs the animation frame it then asks for, if it does. */
function nextFrame(clock: Clock, at: number, rate = clock.restingFrameRate): boolean {
  vi.advanceTimersByTime(1000 / rate);
  if (frames.length === 0) return false;
  runFrame(at);
  return true;
}

/** A stand-in for an animation the engine would list on an element. */
class FakeAnimation {
  currentTime: number | null = 0;
  playState: AnimationPlayState = "running";
  finished = false;
  constructor(readonly duration: number) {}
  pause() {
    this.playState = "paused";
  }
  finish() {
    this.finished = true;
    this.playState = "finished";
    this.currentTime = this.duration;
  }
  get effect() {
    return { getComputedTiming: () => ({ endTime: this.duration }) };
  }
}

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  now = 0;
  vi.spyOn(performance, "now").mockImplementation(() => now);
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  Reflect.deleteProperty(document, "hidden");
});

describe("the stage clock", () => {
  test("frames come at the clock's rate while something it moves is shown, and stop when nothing is", async () => {
    const clock = await freshClock();
    let shown = true;
    const steps: number[] = [];
    const rate = () => clock.restingFrameRate;
    clock.addStageMover({ shown: () => shown, rate, step: (at) => steps.push(at) });
    clock.addStageMover({ shown: () => false, rate: () => 60, step: () => steps.push(-1) });
    // One frame is asked for at once, then one per period: never more than one waiting.
    expect(frames).toHaveLength(1);
    runFrame(0);
    expect(frames).toHaveLength(0);
    vi.advanceTimersByTime(1000 / clock.restingFrameRate - 1);
    expect(frames).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(frames).toHaveLength(1);
    runFrame(200);
    expect(steps).toEqual([0, 200]);

    shown = false;
    expect(nextFrame(clock, 400)).toBe(true);
    expect(nextFrame(clock, 600)).toBe(false);
    expect(steps).toEqual([0, 200]);

    // Shown again, it waits for a wake (the movers' own watchers, or the page showing again).
    shown = true;
    vi.advanceTimersByTime(1000);
    expect(frames).toHaveLength(0);
    clock.wakeStageClock();
    clock.wakeStageClock();
    expect(frames).toHaveLength(1);
  });

  test("a hidden page stops the clock; showing it again starts it", async () => {
    const clock = await freshClock();
    const steps: number[] = [];
    clock.addStageMover({ shown: () => true, rate: () => clock.restingFrameRate, step: (at) => steps.push(at) });
    runFrame(0);
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    expect(nextFrame(clock, 200)).toBe(true);
    expect(nextFrame(clock, 400)).toBe(false);
    Reflect.deleteProperty(document, "hidden");
    document.dispatchEvent(new Event("visibilitychange"));
    expect(frames).toHaveLength(1);
    runFrame(500);
    expect(steps).toEqual([0, 500]);
  });

  test("driven animations advance to each frame's time from where each began, only while shown", async () => {
    const clock = await freshClock();
    const dot = document.createElement("span");
    document.body.append(dot);
    const pulse = new FakeAnimation(1600);
    pulse.playState = "paused";
    pulse.currentTime = 0;
    Object.assign(dot, { getAnimations: () => [pulse] });
    let shown = true;
    clock.driveAnimations(dot, () => shown);
    // The element alone keeps the clock going.
    runFrame(1000);
    expect(pulse.currentTime).toBe(0);
    expect(nextFrame(clock, 1200)).toBe(true);
    expect(pulse.currentTime).toBe(200);
    expect(nextFrame(clock, 2400)).toBe(true);
    expect(pulse.currentTime).toBe(1400);
    shown = false;
    nextFrame(clock, 2600);
    expect(pulse.currentTime).toBe(1400);
    expect(frames).toHaveLength(0);
    dot.remove();
  });

  test("transitions started by a write are taken over: paused, stepped, finished at their end", async () => {
    class CSSTransitionStandIn extends FakeAnimation {}
    vi.stubGlobal("CSSTransition", CSSTransitionStandIn);
    const clock = await freshClock();
    const root = document.createElement("div");
    const bar = new CSSTransitionStandIn(350);
    const other = new FakeAnimation(350);
    const listed = [bar, other] as unknown as Animation[];
    Object.assign(root, { getAnimations: () => listed });

    // While the clock stands, the engine runs them.
    clock.followTransitions(root);
    expect(bar.playState).toBe("running");

    let shown = true;
    clock.addStageMover({ shown: () => shown, rate: () => clock.restingFrameRate });
    runFrame(0);
    now = 10;
    clock.followTransitions(root);
    expect([bar.playState, other.playState]).toEqual(["paused", "running"]);
    nextFrame(clock, 210);
    expect(bar.currentTime).toBe(200);
    nextFrame(clock, 360);
    expect([bar.finished, bar.currentTime]).toEqual([true, 350]);

    // One still under way when the clock stops is finished then, not left paused half-way.
    const next = new CSSTransitionStandIn(350);
    listed.splice(0, 2, next as unknown as Animation);
    now = 400;
    clock.followTransitions(root);
    expect(next.playState).toBe("paused");
    shown = false;
    nextFrame(clock, 600);
    expect(next.finished).toBe(true);
  });

  test("a write asked for between frames is drawn with the next one, its transitions taken over there", async () => {
    class CSSTransitionStandIn extends FakeAnimation {}
    vi.stubGlobal("CSSTransition", CSSTransitionStandIn);
    const clock = await freshClock();
    const root = document.createElement("div");
    const listed: Animation[] = [];
    Object.assign(root, { getAnimations: () => listed });
    const bar = new CSSTransitionStandIn(350);
    let writes = 0;
    const write = () => {
      writes += 1;
      listed.push(bar as unknown as Animation);
      clock.followTransitions(root);
    };
    // With the clock standing, a write happens at once.
    clock.writeWithNextFrame(() => (writes += 10));
    expect(writes).toBe(10);

    clock.addStageMover({ shown: () => true, rate: () => clock.restingFrameRate });
    runFrame(0);
    clock.writeWithNextFrame(write);
    clock.writeWithNextFrame(write);
    expect(writes).toBe(10);
    nextFrame(clock, 200);
    expect([writes, bar.playState, bar.currentTime]).toEqual([11, "paused", 0]);
    nextFrame(clock, 400);
    expect(bar.currentTime).toBe(200);
  });

  test("frames come as often as the fastest mover shown needs", async () => {
    const clock = await freshClock();
    let live = false;
    const steps: number[] = [];
    clock.addStageMover({ shown: () => true, rate: () => clock.restingFrameRate, step: (at) => steps.push(at) });
    clock.addStageMover({ shown: () => live, rate: () => clock.liveFrameRate });
    runFrame(0);
    expect(nextFrame(clock, 100, clock.liveFrameRate)).toBe(false);
    vi.advanceTimersByTime(1000 / clock.restingFrameRate);
    live = true;
    runFrame(200);
    expect(nextFrame(clock, 300, clock.liveFrameRate)).toBe(true);
    expect(steps).toEqual([0, 200, 300]);
  });
});
