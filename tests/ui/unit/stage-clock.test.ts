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

  test("a figure eases to its new value in the clock's frames over its own transition time; the rest at once", async () => {
    const clock = await freshClock();
    const sheet = document.createElement("style");
    sheet.textContent = ".probe-bar { transition-property: height; transition-duration: 0.35s; }";
    document.head.append(sheet);
    const bar = document.createElement("span");
    bar.className = "probe-bar";
    document.body.append(bar);
    const height = () => Number.parseFloat(bar.style.height);

    // While the clock stands, the value is written and its CSS transition left to the engine.
    clock.easeFigure(bar, "height", 10);
    expect([height(), bar.style.transition]).toEqual([10, ""]);

    let shown = true;
    clock.addStageMover({ shown: () => shown, rate: () => clock.restingFrameRate });
    runFrame(0);
    clock.easeFigure(bar, "height", 50);
    expect([height(), bar.style.transition]).toEqual([10, "none"]);
    nextFrame(clock, 200);
    expect(height()).toBeCloseTo(10 + 40 * clock.cssEase(200 / 350), 6);
    // A new value while one eases goes on from what is shown, over a whole transition time.
    const shownThen = height();
    now = 200;
    clock.easeFigure(bar, "height", 0);
    nextFrame(clock, 400);
    expect(height()).toBeCloseTo(shownThen * (1 - clock.cssEase(200 / 350)), 6);
    nextFrame(clock, 600);
    expect(height()).toBe(0);

    // One under way when the clock stops is set to its value then, not left half-way.
    now = 600;
    clock.easeFigure(bar, "height", 80);
    shown = false;
    nextFrame(clock, 800);
    expect(height()).toBe(80);
    bar.remove();
    sheet.remove();
  });

  test.each([
    [0, 0],
    [0.25, 0.4085],
    [0.5, 0.8024],
    [0.75, 0.9604],
    [1, 1],
  ])("the CSS ease curve at %f is %f", async (progress, value) => {
    const clock = await freshClock();
    expect(clock.cssEase(progress)).toBeCloseTo(value, 3);
  });

  test("a write asked for between frames is drawn with the next one, once", async () => {
    const clock = await freshClock();
    let writes = 0;
    const write = () => (writes += 1);
    // With the clock standing, a write happens at once.
    clock.writeWithNextFrame(() => (writes += 10));
    expect(writes).toBe(10);

    clock.addStageMover({ shown: () => true, rate: () => clock.restingFrameRate });
    runFrame(0);
    clock.writeWithNextFrame(write);
    clock.writeWithNextFrame(write);
    expect(writes).toBe(10);
    nextFrame(clock, 200);
    expect(writes).toBe(11);
    nextFrame(clock, 400);
    expect(writes).toBe(11);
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
