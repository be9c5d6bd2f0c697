// Screenshots for people to look at, kept under build/screenshots.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { repoRoot } from "./program.mjs";

export const screenshotDir = path.join(repoRoot, "build", "screenshots");

/** Lets images decode and two frames pass (software rendering lags the DOM), then captures. */
export async function screenshot(session, name) {
  await session.execute(async () => {
    const decoded = Promise.all([...document.images].map((image) => image.decode().catch(() => {})));
    await Promise.race([decoded, new Promise((resolve) => setTimeout(resolve, 3000))]);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  });
  mkdirSync(screenshotDir, { recursive: true });
  writeFileSync(path.join(screenshotDir, name), await session.screenshot());
}
