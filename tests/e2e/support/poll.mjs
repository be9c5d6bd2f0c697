// How long a test may wait for what it expects, and the one loop every wait goes through. The
// limits are set here alone: WARDERLYN_WAIT_SCALE (default 1) multiplies every one of them, so a
// slow machine is given more time by one setting. A wait ends as soon as what it waits for is
// shown, so a generous limit costs nothing on a passing run; it only bounds a failing one.

const scale = (() => {
  const value = Number(process.env.WARDERLYN_WAIT_SCALE ?? 1);
  return Number.isFinite(value) && value > 0 ? value : 1;
})();

/** `ms` of a quiet machine's time, scaled for this machine. */
export const scaled = (ms) => Math.round(ms * scale);

export const limits = {
  // What the window shows after an action: an agent round trip, a re-render, a 5-second refresh.
  step: scaled(20000),
  // A program's start, a sign-in, a job or an install that runs through several steps.
  long: scaled(60000),
  // A whole test, so one that stalls fails instead of holding up the run.
  test: scaled(180000),
};

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Calls `fn` until it returns (or resolves to) a truthy value, which is handed back; a throw counts
 * as "not yet". Past `timeout` ms it throws, naming `message` and the last value or error seen
 * (`seen(last)`, when given, tells what was seen instead: the page's state, say).
 */
export async function pollUntil(fn, { timeout = limits.step, interval = 100, message, seen } = {}) {
  if (!message) throw new Error("pollUntil needs a message naming what it waits for");
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() >= deadline) {
      let shown = last instanceof Error ? last.message : JSON.stringify(last);
      if (seen) shown = await Promise.resolve(seen(last)).catch((error) => `${shown}; ${error.message}`);
      const error = new Error(`${message} not met within ${timeout} ms (last seen: ${shown})`);
      error.last = last;
      throw error;
    }
    await sleep(interval);
  }
}
