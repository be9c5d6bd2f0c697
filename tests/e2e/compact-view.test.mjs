// The menu's compact view in the real window: Settings at the size the menu's item gives the
// window, every tab reachable by a click and nothing past its box or over another control, in
// WebKitGTK's own rendering.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import { openSuitePage } from "./support/suite-pages.mjs";
import { TrayMenu } from "./support/tray.mjs";
import { faultyRows, layoutReport, measureWindow } from "./support/window-layout.mjs";
import { waitForInnerSize } from "./support/x11.mjs";

const compact = [460, 560];

describe("Settings in the compact view", () => {
  const { app } = useProgramWithAgent();
  before(() => signIn(app.session, "compact@warderlyn.test"));

  test("every tab is reached by a click and fits the window", async () => {
    await openSuitePage(app.session, "settings", "Settings");
    const menu = await TrayMenu.find({ home: app.home });
    menu.click("Mini View");
    await waitForInnerSize(app.session, compact);
    const tabs = await app.session.execute(() =>
      [...document.querySelectorAll("[data-suite-action='settings-tab']")].map((tab) => tab.dataset.tab),
    );
    assert.ok(tabs.length >= 5, `tabs: ${tabs.join(", ")}`);
    const rows = [];
    for (const tab of tabs) {
      await app.session.click(`[data-suite-action='settings-tab'][data-tab='${tab}']`);
      await app.session.waitFor(
        (wanted) =>
          document
            .querySelector(`[data-suite-action='settings-tab'][data-tab='${wanted}']`)
            ?.classList.contains("active"),
        { message: `the ${tab} tab shown` },
        tab,
      );
      await screenshot(app.session, `compact-view-settings-${tab}.png`);
      rows.push(...(await measureWindow(app, `settings, ${tab} tab`, ["#suite-stage"], [compact])));
    }
    console.log(layoutReport(rows));
    assert.deepEqual(faultyRows(rows), []);
    menu.click("Open Full View");
    await waitForInnerSize(app.session, [1280, 840]);
  });
});
