// The installer build's card in headless Chromium over a native bridge that answers only when
// the test lets it, with the page's clock in the test's hand: each passing screen held still long
// enough to be checked and drawn.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { screenshotDir, useServedBrowser, waitInPage } from "./support.mjs";

// Runs in the page before its scripts: commands named in `replies` answer at once, every other
// one waits until the test calls window.__release(command, value).
function heldBridge(replies) {
  const held = {};
  window.__calls = [];
  window.__release = (command, value) => {
    for (const resolve of held[command] ?? []) resolve(value);
    held[command] = [];
  };
  window.__WARDERLYN__ = {
    invoke(cmd, args) {
      window.__calls.push({ cmd, args });
      if (Object.prototype.hasOwnProperty.call(replies, cmd)) return Promise.resolve(replies[cmd]);
      return new Promise((resolve) => (held[cmd] ??= []).push(resolve));
    },
    listen: () => Promise.resolve(() => {}),
    closeWindow: () => Promise.resolve(),
  };
}

const installed = {
  target_app_name: "Warderlyn",
  target_app_path: "/Applications/Warderlyn.app",
  installed: true,
  installed_version: "1.0.0",
  installer_version: "2.0.0",
  bundled_app_available: true,
  bundled_app_path: "/Volumes/Install Warderlyn/Warderlyn.app",
  bundled_version: "2.0.0",
  remote_payload_configured: false,
};

const card = (page) =>
  page.evaluate(() => ({
    kicker: document.getElementById("installer-app-kicker").textContent,
    title: document.getElementById("installer-app-title").textContent,
    meta: document.getElementById("installer-app-meta").textContent,
    steps: [...document.querySelectorAll("#installer-app-steps li")].map((item) => item.className),
    buttons: ["installer-app-primary-btn", "installer-app-secondary-btn"].map((id) => {
      const button = document.getElementById(id);
      return button.hidden ? null : `${button.textContent}${button.disabled ? " (disabled)" : ""}`;
    }),
  }));

const commands = (page) => page.evaluate(() => window.__calls.map((call) => call.cmd));

describe("installer card in browser mode", () => {
  const { server, chromium } = useServedBrowser("installer");

  test("an update walks from Checking to Setup Ready, each screen as drawn", async () => {
    const page = await chromium.context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    // Transitions run on real time, not on the page's clock; the picture waits for them. The
    // page's own timers wait for the test once the card is up, so the automatic start cannot
    // replace a screen before it is drawn.
    const shot = async (name) => {
      await waitInPage(page, () => document.getAnimations().length === 0, { message: "the transitions ended" });
      await page.screenshot({ path: path.join(screenshotDir, name) });
    };
    mkdirSync(screenshotDir, { recursive: true });
    try {
      await page.setViewportSize({ width: 960, height: 640 });
      const loaded = new Date("2026-01-01T08:00:00Z");
      await page.clock.install({ time: loaded });
      await page.addInitScript(heldBridge, { get_config: null, set_tray_tooltip: null });
      await page.goto(server.url);
      await page.locator("#installer-app-title", { hasText: "Checking your Mac" }).waitFor();
      await page.clock.pauseAt(new Date(loaded.getTime() + 60_000));
      assert.deepEqual((await card(page)).buttons, ["Working... (disabled)", "Cancel (disabled)"]);
      await shot("installer-checking.png");

      await page.evaluate((found) => window.__release("installer_detect_status", found), installed);
      await page.locator("#installer-app-title", { hasText: "Warderlyn is already installed" }).waitFor();
      assert.deepEqual(await card(page), {
        kicker: "Install Warderlyn",
        title: "Warderlyn is already installed",
        meta: "Installed 1.0.0 • Installer payload 2.0.0 • Preparing update...",
        steps: [],
        buttons: ["Prepare Update", "Open Warderlyn"],
      });
      await shot("installer-update-found.png");
      assert.equal((await card(page)).title, "Warderlyn is already installed", "drawn before the automatic start");

      await page.clock.runFor(260 + 220);
      await page.locator("#installer-app-title", { hasText: "Preparing update for setup" }).waitFor();
      assert.deepEqual((await card(page)).steps, ["done", "active", "pending"]);
      assert.deepEqual((await card(page)).buttons, ["Preparing... (disabled)", "Cancel (disabled)"]);
      assert.equal((await commands(page)).filter((name) => name === "installer_prepare_payload").length, 1);
      await shot("installer-preparing.png");

      await page.evaluate(() =>
        window.__release("installer_prepare_payload", {
          mode: "update",
          prepared: true,
          prepared_payload_path: "/Volumes/Install Warderlyn/Warderlyn.app",
          target_app_path: "/Applications/Warderlyn.app",
          detail: "Prepared update payload from local payload. Warderlyn will be updated after setup completes.",
        }),
      );
      await page.locator("#installer-app-title", { hasText: "Continue setup before installation" }).waitFor();
      assert.deepEqual((await card(page)).buttons, ["Continue Setup", "Close Installer"]);
      await shot("installer-setup-ready.png");

      await page.clock.runFor(420);
      await waitInPage(page, () => window.__calls.some((call) => call.cmd === "installer_enter_setup_window"), {
        message: "the setup window asked for",
      });
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});
