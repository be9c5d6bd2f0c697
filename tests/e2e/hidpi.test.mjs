// The desktop program on a display at scale 2 (GDK_SCALE=2): the page draws at twice the device
// pixels of its logical size, the saved window state stays in logical units, and the tray icon it
// offers has the pixels a host needs at that scale. The window is captured for people to look at.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { limits, pollUntil } from "./support/poll.mjs";
import { launch, makeHome, waitForBoot } from "./support/program.mjs";
import { screenshot, screenshotDir } from "./support/screenshot.mjs";
import { trayIconOffered, TrayMenu } from "./support/tray.mjs";
import { programWindow, xdotool } from "./support/x11.mjs";

const limit = { timeout: limits.test };
const stateFile = (home) => path.join(home, "Library/Application Support/com.warderlyn.desktop/window-state.json");

function pngSize(file) {
  const bytes = readFileSync(file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function deviceSize(xWindow) {
  const geometry = xdotool("getwindowgeometry", xWindow);
  const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(geometry);
  return [Number(width), Number(height)];
}

describe("at scale 2", () => {
  let app;
  let home;
  let xWindow;
  before(async () => {
    home = makeHome();
    // A saved size that fits the test display (1920 x 1080 device pixels) twice over.
    mkdirSync(path.dirname(stateFile(home)), { recursive: true });
    writeFileSync(stateFile(home), '{"width":800.0,"height":500.0,"maximized":false}');
    app = await launch("desktop", { home, env: { GDK_SCALE: "2", GDK_DPI_SCALE: undefined } });
    await waitForBoot(app.session);
    xWindow = await programWindow(home);
  });
  after(() => app?.stop());

  test("the page draws at device pixels twice its logical size", limit, async () => {
    const page = await app.session.execute(() => [window.innerWidth, window.innerHeight, window.devicePixelRatio]);
    assert.deepEqual(page, [800, 500, 2]);
    assert.deepEqual(deviceSize(xWindow), [1600, 1000]);
    const file = await screenshot(app.session, "scale-2-page.png");
    assert.deepEqual(pngSize(file), [1600, 1000], "the capture holds every device pixel");
    // The whole window as the display shows it, frame included.
    execFileSync("import", ["-window", "root", path.join(screenshotDir, "scale-2-display.png")]);
  });

  test("a resize is saved in logical units", limit, async () => {
    xdotool("windowsize", xWindow, "1800", "1040");
    const saved = await pollUntil(
      () => {
        const text = readFileSync(stateFile(home), "utf8");
        return text.includes('"width":900.0') && text;
      },
      { message: "the resize saved" },
    );
    assert.equal(saved, '{"width":900.0,"height":520.0,"maximized":false}');
  });

  test("the tray icon offered has the pixels of a 22-point icon at scale 2 and more", limit, async () => {
    const menu = await TrayMenu.find({ home });
    const { folder, name } = trayIconOffered(menu);
    const file = path.join(folder, `${name}.png`);
    const [width, height] = pngSize(file);
    assert.ok(width >= 44 && height >= 44, `${width} x ${height}`);
    // As a host at scale 2 draws it in a 22-point panel, for people to look at.
    execFileSync("convert", [
      file,
      "-resize",
      "44x44",
      "-background",
      "#e8e8e8",
      "-flatten",
      "-gravity",
      "center",
      "-extent",
      "88x44",
      path.join(screenshotDir, "scale-2-tray-icon.png"),
    ]);
  });
});
