// Screenshots for people to look at, kept under build/screenshots.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { repoRoot } from "./program.mjs";

export const screenshotDir = path.join(repoRoot, "build", "screenshots");

/**
 * Lets images decode and finite animations end (the suite stage fades in, and a capture before the
 * fade ends shows the previous frame), then two frames pass (software rendering lags the DOM) and
 * the window is captured. Endless animations are not waited for. Returns the file written.
 */
export async function screenshot(session, name) {
  // The driver now and then fails to read back this script's (empty) result; the wait is only to
  // let the picture settle, so it is tried again and then left out rather than failing the test.
  for (let attempt = 1; attempt <= 3; attempt += 1) {
    try {
      await settle(session);
      break;
    } catch (error) {
      if (error.status !== 500) throw error;
    }
  }
  mkdirSync(screenshotDir, { recursive: true });
  const file = path.join(screenshotDir, name);
  writeFileSync(file, await session.screenshot());
  return file;
}

function settle(session) {
  return session.execute(async () => {
    const capped = (promise) => Promise.race([promise, new Promise((resolve) => setTimeout(resolve, 3000))]);
    await capped(Promise.all([...document.images].map((image) => image.decode().catch(() => {}))));
    const finite = document
      .getAnimations()
      .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity);
    await capped(Promise.all(finite.map((animation) => animation.finished.catch(() => {}))));
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  });
}
