// One wait loop for every helper that waits on something outside the test's control.

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Calls `fn` until it returns (or resolves to) a truthy value, which is handed back; a throw counts
 * as "not yet". Past `timeout` ms it throws, naming `message` and the last value or error seen.
 */
export async function pollUntil(fn, { timeout = 10000, interval = 100, message = "condition" } = {}) {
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
      const shown = last instanceof Error ? last.message : last;
      const error = new Error(`${message} not met within ${timeout} ms (last: ${shown})`);
      error.last = last;
      throw error;
    }
    await sleep(interval);
  }
}
