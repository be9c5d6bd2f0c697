// The built desktop page in headless Chromium, outside the application window (browser mode),
// and with a stand-in native bridge where the native side's answers matter.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { skeletonIds } from "../../e2e/support/skeleton-ids.mjs";
import {
  launchBrowser,
  openPage,
  putOffOnboarding,
  screenshotDir,
  serve,
  signedInStorage,
  useServedBrowser,
  waitInPage,
} from "./support.mjs";

// Runs in the page before its scripts: a native bridge whose commands answer from `replies`
// (a value, or {error} to reject with that text) and which records every call and listener.
function installBridge(replies) {
  window.__bridgeCalls = [];
  window.__bridgeListeners = {};
  window.__WARDERLYN__ = {
    invoke(cmd, args) {
      window.__bridgeCalls.push({ cmd, args });
      if (!Object.prototype.hasOwnProperty.call(replies, cmd)) return Promise.reject(`command ${cmd} not found`);
      const reply = replies[cmd];
      return reply && typeof reply === "object" && "error" in reply
        ? Promise.reject(reply.error)
        : Promise.resolve(reply);
    },
    listen(event, handler) {
      window.__bridgeListeners[event] = handler;
      return Promise.resolve(() => {});
    },
    closeWindow: () => Promise.resolve(),
  };
}

const healthyNative = {
  get_config: { agent_url: "http://127.0.0.1:5511", gateway_url: "http://127.0.0.1:5522", app_version: "9.8.7" },
  gateway_health: { online: false, detail: "Gateway unreachable", status_code: null, latency_ms: null },
  platform_status: { error: "platform request failed" },
  autostart_status: true,
  set_tray_tooltip: null,
  set_autostart: { error: "launch agent not writable" },
};

const text = (page, id) => page.locator(`#${id}`).textContent();

describe("desktop page in browser mode", () => {
  const { server, chromium } = useServedBrowser("desktop");

  test("boots without a console error, with every skeleton element and the fixtures' answers", async () => {
    const view = await openPage(chromium.context, server.url);
    try {
      const missing = await view.page.evaluate((ids) => ids.filter((id) => !document.getElementById(id)), skeletonIds);
      assert.deepEqual(missing, []);
      assert.equal(await view.page.locator(".app-shell").count(), 1);
      await waitInPage(view.page, () => document.getElementById("gateway-status").textContent === "Healthy", {
        message: "the gateway healthy",
      });
      assert.equal(await text(view.page, "agent-endpoint"), "http://127.0.0.1:4004");
      assert.equal(await text(view.page, "gateway-endpoint"), "http://127.0.0.1:4000");
      assert.equal(await view.page.getAttribute("#gateway-status", "title"), "Browser sample fixture • 24ms");
      await waitInPage(view.page, () => document.querySelectorAll("#platform-services li").length === 3, {
        message: "three platform services",
      });
      assert.equal(await view.page.locator("#platform-services li").first().textContent(), "Rampart Api: Ready • 28ms");
      assert.equal(await view.page.locator("#autostart").isChecked(), false);
      // Nothing stored: the silent session check at start finds the sample account, so the gate
      // opens; the map is the right view.
      await waitInPage(view.page, () => document.getElementById("auth-gate").hidden, { message: "the gate passed" });
      assert.equal(await view.page.locator("#ops-stage").isHidden(), true);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test("the stored gate record decides the first paint and the gate after start-up", async () => {
    // First paint: whether the pre-boot script marked the root before any module ran. After
    // start-up the gate is open when the stored record opens it, or else when the silent session
    // check finds an account: browser mode always has its sample account, but a native side with
    // no session (`native`) leaves the gate locked.
    const noSession = healthyNative;
    const cases = [
      { stored: { authGatePassed: true, authMethod: "session" }, preboot: true, gate: false },
      { stored: { authGatePassed: "true", authMethod: "session" }, preboot: false, gate: false },
      { stored: { authMethod: "passkey" }, preboot: false, gate: false },
      { stored: { authGatePassed: true, authMethod: "locked" }, preboot: false, gate: false },
      { stored: { authGatePassed: true, authMethod: "admin" }, preboot: false, gate: false },
      { raw: "{not json", preboot: false, gate: false },
      { stored: { authGatePassed: true, authMethod: "session" }, native: noSession, preboot: true, gate: false },
      { stored: { authGatePassed: false, authMethod: "session" }, native: noSession, preboot: false, gate: true },
      { stored: { authGatePassed: true, authMethod: "locked" }, native: noSession, preboot: false, gate: true },
      { raw: "{not json", native: noSession, preboot: false, gate: true },
    ];
    const watchRoot = () => {
      window.__prebootSeen = false;
      new MutationObserver(() => {
        if (document.documentElement.classList.contains("app-preboot-authenticated")) window.__prebootSeen = true;
      }).observe(document, { attributes: true, attributeFilter: ["class"], subtree: true });
    };
    for (const { stored, raw, native, preboot, gate } of cases) {
      const label = `${raw ?? JSON.stringify(stored)}${native ? " with no session on the native side" : ""}`;
      const storage = { "warderlyn.desktop.preferences.v2": raw ?? JSON.stringify(stored) };
      const bridge = native ? { bridge: installBridge, bridgeArg: native } : {};
      const view = await openPage(chromium.context, server.url, { storage, watch: watchRoot, ...bridge });
      try {
        assert.equal(await view.page.evaluate(() => window.__prebootSeen), preboot, `first paint: ${label}`);
        // Boot is marked done only once the gate is settled, so no wait: a late change is a fault.
        assert.equal(
          await view.page.evaluate(() => document.getElementById("auth-gate").hidden),
          !gate,
          `gate: ${label}`,
        );
        if (gate) {
          const asked = await view.page.evaluate(() =>
            window.__bridgeCalls.some((call) => call.cmd === "agent_account_summary"),
          );
          assert.equal(asked, true, `the native side was asked for a session: ${label}`);
        }
        assert.equal(
          await view.page.evaluate(() => document.documentElement.classList.contains("app-preboot-authenticated")),
          false,
        );
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    }
  });

  test("inside the window: a failing get_config shows the fallbacks and the version stays 0.1.0", async () => {
    const view = await openPage(chromium.context, server.url, {
      bridge: installBridge,
      bridgeArg: { ...healthyNative, get_config: { error: "configuration unavailable" } },
    });
    try {
      assert.equal(await text(view.page, "agent-endpoint"), "http://127.0.0.1:4004");
      assert.equal(await text(view.page, "gateway-endpoint"), "http://127.0.0.1:4000");
      await waitInPage(view.page, () => window.__bridgeListeners["tray-action"], { message: "the menu's listener" });
      await view.page.evaluate(() => window.__bridgeListeners["tray-action"]("about"));
      assert.equal(await text(view.page, "notice"), "Warderlyn Desktop v0.1.0 is active.");
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test("inside the window: the configuration, refresh failures, tooltip and tray actions", async () => {
    const view = await openPage(chromium.context, server.url, { bridge: installBridge, bridgeArg: healthyNative });
    try {
      const { page } = view;
      assert.equal(await text(page, "agent-endpoint"), "http://127.0.0.1:5511");
      assert.equal(await text(page, "gateway-endpoint"), "http://127.0.0.1:5522");
      await waitInPage(page, () => document.querySelector("#platform-services li.offline") !== null, {
        message: "a service shown offline",
      });
      assert.equal(await text(page, "platform-status-summary"), "Unavailable");
      assert.equal(await text(page, "platform-services"), "Platform snapshot unavailable");
      assert.equal(await text(page, "gateway-status"), "Offline");
      assert.equal(
        await page.evaluate(() => document.getElementById("gateway-status").parentElement.dataset.state),
        "offline",
      );
      assert.equal(await page.locator("#autostart").isChecked(), true);

      const tooltips = await page.evaluate(() =>
        window.__bridgeCalls.filter((call) => call.cmd === "set_tray_tooltip").map((call) => call.args.tooltip),
      );
      assert.equal(new Set(tooltips).size, tooltips.length, "a tooltip text is sent once");
      assert.deepEqual(tooltips.at(-1).split("\n"), [
        "Warderlyn Desktop",
        "Status: Offline (Balanced)",
        "Route: Selected: Netherlands",
        "Load: --",
        "IP: Assigned on connect",
        "Gateway: Offline • Gateway unreachable",
      ]);

      await page.evaluate(() => window.__bridgeListeners["tray-action"]("about"));
      assert.equal(await text(page, "notice"), "Warderlyn Desktop v9.8.7 is active.");
      await page.evaluate(() => window.__bridgeListeners["tray-action"]("open-docs"));
      // The suite module loads on first use, so the notice follows a moment later.
      await waitInPage(page, () => document.getElementById("notice").textContent === "Help Center opened.", {
        message: "the Help Center notice",
      });
      assert.equal(await page.getAttribute("#notice", "data-tone"), "info");
      await page.evaluate(() => window.__bridgeListeners["tray-action"]("open-account"));
      // The gate stays locked over it (this native side has no session): the deck is what it
      // will show, not yet drawn.
      assert.deepEqual(
        await page.evaluate(() => [
          document.getElementById("ops-stage").hidden,
          document.getElementById("map-stage").hidden,
        ]),
        [false, true],
      );
      assert.equal(await text(page, "ops-view-toggle"), "Back to connection map");
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("warderlyn.desktop.preferences.v2")));
      assert.equal(stored.rightView, "ops");

      // A refused start-at-login change unchecks the box and shows the red notice.
      await page.evaluate(() => {
        const box = document.getElementById("autostart");
        box.checked = false;
        box.dispatchEvent(new Event("change"));
      });
      await waitInPage(page, () => document.getElementById("notice").textContent.startsWith("Autostart"), {
        message: "the autostart notice",
      });
      assert.equal(await text(page, "notice"), "Autostart update failed. Check OS permissions.");
      assert.equal(await page.locator("#autostart").isChecked(), false);
      const look = await page.evaluate(() => getComputedStyle(document.getElementById("notice")).backgroundColor);
      assert.equal(look, "rgba(47, 20, 28, 0.86)");
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test("only what can be seen moves: the route path while up, the glow when uncovered, nothing hidden", async () => {
    const view = await openPage(chromium.context, server.url);
    // The dashboard's CSS animations are declared paused and stepped by its clock, and the glow runs
    // as the engine runs it: what moves is what advances, whichever drives it.
    const snapshot = () =>
      view.page.evaluate(async () => {
        // A pause or a play takes effect at the engine's next frame.
        await Promise.all(document.getAnimations().map((animation) => animation.ready));
        window.__animationTimes = new Map(
          document
            .getAnimations()
            .filter((animation) => animation instanceof CSSAnimation)
            .map((animation) => [animation, animation.currentTime]),
        );
      });
    const moved = () =>
      view.page.evaluate(() =>
        document
          .getAnimations()
          .filter((animation) => animation instanceof CSSAnimation)
          .filter(
            (animation) =>
              window.__animationTimes.has(animation) &&
              window.__animationTimes.get(animation) !== animation.currentTime,
          )
          .map((animation) => animation.animationName)
          .sort(),
      );
    // Each step changes the page as its owner would, then names what must move.
    const steps = [
      ["signed in, not connected", () => {}, ["status-dot-pulse"]],
      [
        "a route is up",
        () => document.getElementById("path-overlay").classList.add("active"),
        ["path-flow", "path-pulse", "status-dot-pulse"],
      ],
      [
        "the map is hidden",
        () => document.getElementById("map-stage").classList.add("map-hidden"),
        ["status-dot-pulse"],
      ],
      [
        "the stage's glow, once no viewport covers it",
        () => {
          document.getElementById("map-stage").classList.remove("map-hidden");
          document.getElementById("map-viewport").hidden = true;
        },
        ["map-glow-drift", "status-dot-pulse"],
      ],
      [
        "the window is minimised",
        () => {
          Object.defineProperty(document, "hidden", { value: true, configurable: true });
          document.dispatchEvent(new Event("visibilitychange"));
        },
        [],
      ],
      [
        "shown again",
        () => {
          Object.defineProperty(document, "hidden", { value: false, configurable: true });
          document.dispatchEvent(new Event("visibilitychange"));
        },
        ["map-glow-drift", "status-dot-pulse"],
      ],
      ["under the sign-in gate", () => (document.getElementById("auth-gate").hidden = false), []],
    ];
    try {
      await waitInPage(view.page, () => document.getElementById("auth-gate").hidden, { message: "the gate passed" });
      for (const [label, change, expected] of steps) {
        await view.page.evaluate(change);
        await snapshot();
        if (expected.length > 0) {
          // Whatever the clock moves, it moves in the same frame: once these have, so has the rest.
          await waitInPage(
            view.page,
            (names) =>
              names.every((name) =>
                document
                  .getAnimations()
                  .some(
                    (animation) =>
                      animation.animationName === name &&
                      window.__animationTimes.get(animation) !== animation.currentTime,
                  ),
              ),
            { message: `${label}: ${expected.join(", ")} moving`, arg: expected },
          );
        } else {
          // Nothing may move: three of the clock's resting frames pass without a step.
          await view.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 700)));
        }
        assert.deepEqual(await moved(), expected, label);
      }
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test("screenshots of the dashboard, wide and compact", async () => {
    mkdirSync(screenshotDir, { recursive: true });
    // The layout classes that the default preferences give once the layout code applies them.
    const defaultLayout = () => document.getElementById("map-stage").classList.add("secondary-collapsed");
    const widgetLayout = () => {
      document.querySelector(".app-shell").classList.add("widget-mode");
      document.getElementById("widget-panel").hidden = false;
    };
    const shots = [
      { name: "dashboard-1280x840.png", width: 1280, height: 840, storage: signedInStorage, apply: [defaultLayout] },
      { name: "dashboard-1280x840-all-cards.png", width: 1280, height: 840, storage: signedInStorage, apply: [] },
      {
        name: "dashboard-460x560.png",
        width: 460,
        height: 560,
        storage: signedInStorage,
        apply: [defaultLayout, widgetLayout],
      },
      {
        name: "dashboard-460x560-stacked.png",
        width: 460,
        height: 560,
        storage: signedInStorage,
        apply: [defaultLayout],
      },
      { name: "sign-in-1280x840.png", width: 1280, height: 840, storage: {}, apply: [] },
      { name: "sign-in-460x560.png", width: 460, height: 560, storage: {}, apply: [] },
    ];
    for (const shot of shots) {
      const view = await openPage(chromium.context, server.url, shot);
      try {
        await putOffOnboarding(view.page);
        for (const apply of shot.apply) await view.page.evaluate(apply);
        await view.page.evaluate(() => document.fonts.ready);
        await view.page.screenshot({ path: path.join(screenshotDir, shot.name), animations: "disabled" });
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    }
  });
});

describe("installer page in browser mode", () => {
  test("boots into the installer card without the dashboard", async () => {
    const server = await serve("installer");
    const chromium = await launchBrowser();
    try {
      const view = await openPage(chromium.context, server.url, { width: 960, height: 640 });
      assert.equal(await view.page.locator("#installer-app-shell").isVisible(), true);
      assert.equal(await view.page.locator("#legacy-layout").isHidden(), true);
      assert.equal(await view.page.locator("#auth-gate").isHidden(), true);
      assert.equal(await view.page.evaluate(() => document.body.classList.contains("installer-body")), true);
      mkdirSync(screenshotDir, { recursive: true });
      await view.page.screenshot({ path: path.join(screenshotDir, "installer-960x640.png") });
      assert.deepEqual(view.errors, []);
      await view.close();
    } finally {
      await chromium.close();
      await server.close();
    }
  });
});
