// The route deck's keys in Chromium with real key presses, where the browser's own default
// actions (typing, activating buttons) are in play, over a stand-in native bridge.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { openPage, signedInStorage, useServedBrowser, waitInPage } from "./support.mjs";

// Runs in the page before its scripts: a bridge whose agent holds a route, and whose connect
// waits until the test lets it finish.
function routeBridge() {
  let connected = false;
  window.__calls = [];
  window.__finishConnect = null;
  const status = () => ({
    connected,
    node_id: connected ? "edge-eu-central-01" : null,
    endpoint: connected ? "10.8.1.2:51820" : null,
    killswitch_enabled: true,
    dns_enabled: true,
    last_error: null,
    last_connected_at: null,
  });
  const replies = {
    get_config: () => ({
      agent_url: "http://127.0.0.1:4004",
      gateway_url: "http://127.0.0.1:4000",
      app_version: "0.1.0",
    }),
    agent_status: status,
    agent_account_summary: () => ({ subscription: { status: "active", tier: "pro" } }),
    agent_connect: () =>
      new Promise((resolve) => {
        window.__finishConnect = () => {
          connected = true;
          resolve({ status: "connected" });
        };
      }),
    agent_disconnect: () => {
      connected = false;
      return { status: "disconnected" };
    },
    gateway_health: () => ({ online: true, detail: "ok", status_code: 200, latency_ms: 3 }),
    platform_status: () => ({ status: "ok", services: [] }),
    autostart_status: () => false,
    set_tray_tooltip: () => null,
  };
  window.__WARDERLYN__ = {
    invoke(cmd, args) {
      window.__calls.push(cmd);
      return cmd in replies ? Promise.resolve(replies[cmd](args)) : Promise.reject(`command ${cmd} not found`);
    },
    listen: () => Promise.resolve(() => {}),
    closeWindow: () => Promise.resolve(),
  };
}

const routeCalls = (page) =>
  page.evaluate(() => window.__calls.filter((cmd) => cmd === "agent_connect" || cmd === "agent_disconnect"));
const mode = (page) => page.evaluate(() => document.querySelector(".app-shell").dataset.routeMode);

describe("route keys in the browser", () => {
  const { server, chromium } = useServedBrowser("desktop");

  test("digits set the style outside fields and type inside the search; Ctrl+K reaches the search", async () => {
    const view = await openPage(chromium.context, server.url, { storage: signedInStorage, bridge: routeBridge });
    try {
      const { page } = view;
      await page.locator("body").press("3");
      assert.equal(await mode(page), "performance");
      await page.locator("body").press("Control+k");
      assert.equal(await page.evaluate(() => document.activeElement.id), "country-search");
      await page.keyboard.type("1");
      assert.equal(await page.inputValue("#country-search"), "1");
      assert.equal(await mode(page), "performance");
      assert.equal(await page.textContent("#country-list"), "No regions match your search.");
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test("Space connects, does nothing while the connect runs, and disconnects once connected", async () => {
    const view = await openPage(chromium.context, server.url, { storage: signedInStorage, bridge: routeBridge });
    try {
      const { page } = view;
      await page.evaluate(() => document.activeElement?.blur());
      await page.keyboard.press("Space");
      await waitInPage(page, () => window.__finishConnect, { message: "the connect held open" });
      assert.equal(await page.textContent("#top-status-label"), "ROUTING");
      await page.keyboard.press("Space");
      assert.deepEqual(await routeCalls(page), ["agent_connect"]);
      await page.evaluate(() => window.__finishConnect());
      await waitInPage(page, () => document.getElementById("top-status-label").textContent === "ONLINE", {
        message: "the route online",
      });
      await page.keyboard.press("Space");
      await waitInPage(page, () => document.getElementById("top-status-label").textContent === "OFFLINE", {
        message: "the route offline",
      });
      assert.deepEqual(await routeCalls(page), ["agent_connect", "agent_disconnect"]);
      assert.equal(await page.evaluate(() => window.scrollY), 0, "Space did not scroll the page");
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
