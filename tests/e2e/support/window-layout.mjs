// The layout test's measure in the real window: the window resized as a user would, then what the
// page shows there measured by the same page functions as in browser mode, in WebKitGTK's own
// rendering (its scrollbars and fonts included).
import { findLayoutFaults, layers, pageSettled, restless } from "../../ui/browser/layout-measure.mjs";
import { programWindow, waitForInnerSize, xdotool } from "./x11.mjs";

// The default window, the compact layout, the menu's compact view and a large screen.
export const windowSizes = [
  [1280, 840],
  [1050, 800],
  [460, 560],
  [1920, 1080],
];

/**
 * Measures what `roots` select at each of `sizes` in `app`'s window and gives the rows
 * ({ screen, size, overflow, overlap }); the window is given its first size back.
 */
export async function measureWindow(app, screen, roots, sizes = windowSizes) {
  const window = await programWindow(app.home);
  const rows = [];
  for (const [width, height] of sizes) {
    xdotool("windowsize", window, String(width), String(height));
    await waitForInnerSize(app.session, [width, height]);
    const moving = await app.session.execute(pageSettled, {});
    const found = await app.session.execute(findLayoutFaults, { roots, ...layers });
    found.overflow.push(...restless(moving));
    rows.push({ screen, size: `${width}x${height}`, data: "real window", ...found });
  }
  xdotool("windowsize", window, String(sizes[0][0]), String(sizes[0][1]));
  await waitForInnerSize(app.session, sizes[0]);
  return rows;
}

export { faultyRows, layoutReport } from "../../ui/browser/layout-measure.mjs";
