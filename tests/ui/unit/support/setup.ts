// Runs around every unit test file.
import { afterEach } from "vitest";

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
