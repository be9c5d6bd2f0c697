// Runs around every unit test file.
import { afterAll, afterEach } from "vitest";

// Timers the interface starts (the link figures' interval, a poll's next round) outlive the file
// that started them and would fire once its document is gone, failing whichever file runs then:
// each file's are cleared when it ends. Fake timers install over these and restore them.
type TimerId = Parameters<typeof clearTimeout>[0];
const pending = new Set<TimerId>();
const real = { setTimeout, setInterval, clearTimeout, clearInterval };
globalThis.setInterval = ((handler: () => void, ms?: number, ...args: unknown[]) => {
  const id = real.setInterval(handler, ms, ...args);
  pending.add(id);
  return id;
}) as typeof setInterval;
globalThis.setTimeout = ((handler: (...args: unknown[]) => void, ms?: number, ...args: unknown[]) => {
  const id = real.setTimeout(
    (...passed: unknown[]) => {
      pending.delete(id);
      handler(...passed);
    },
    ms,
    ...args,
  );
  pending.add(id);
  return id;
}) as typeof setTimeout;

afterEach(async () => {
  // A notice's hide timer outlives the test that showed it: left running, it would clear a later
  // test's notice (the module is fresh, the document is the same) or fire after the document is gone.
  const notice = await import("../../../../ui/src/frame/notice");
  try {
    notice.hideToast();
  } catch {
    // No notice element in this test's page: the timer is cleared all the same.
  }
});

afterAll(() => {
  for (const id of pending) {
    real.clearTimeout(id);
    real.clearInterval(id);
  }
  pending.clear();
});
