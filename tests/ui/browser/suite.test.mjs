// The suite frame and its general pages in headless Chromium: hostile data from the simulated
// agent and from storage stays text, and a re-render of the same page keeps what the user does.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { startSimulator } from "../../agent-sim/server.mjs";
import { hostileText, HOSTILE_MARKUP } from "../../agent-sim/lib/hostile.mjs";
import { hostileFindings, hostileSuiteState, suiteStateKey } from "../../e2e/support/hostile-suite-state.mjs";
import {
  openPage,
  putOffOnboarding,
  screenshotDir,
  signedInStorage,
  useServedBrowser,
  waitInPage,
} from "./support.mjs";

// What the native side would send for each core command: the simulator's reply to its route.
const agentRoutes = {
  agent_status: ["agent", "GET", "/v1/local-agent/status"],
  agent_account_summary: ["agent", "GET", "/v1/local-agent/account/summary"],
  agent_metrics_summary: ["agent", "GET", "/metrics/summary"],
  agent_secure_dns_summary: ["agent", "GET", "/v1/local-agent/network-security/secure-dns/summary"],
  agent_get_expertise: ["agent", "GET", "/v1/local-agent/expertise"],
  agent_onboarding_state: ["agent", "GET", "/v1/local-agent/onboarding"],
  agent_profiles_catalog: ["agent", "GET", "/v1/local-agent/profiles/catalog"],
  agent_connect: ["agent", "POST", "/v1/local-agent/connect"],
  platform_status: ["gateway", "GET", "/v1/platform/status"],
};

async function forward(sim, cmd, args) {
  if (cmd === "get_config")
    return { agent_url: sim.agentUrl, gateway_url: sim.gatewayUrl, app_version: hostileText("0.1.0") };
  if (cmd === "gateway_health")
    return { online: true, detail: hostileText("Gateway healthy"), status_code: 200, latency_ms: 7 };
  if (cmd === "set_tray_tooltip" || cmd === "autostart_status") return cmd === "autostart_status" ? false : null;
  const route = agentRoutes[cmd];
  if (!route) throw `command ${cmd} not found`;
  const [server, method, pathname] = route;
  const base = server === "agent" ? sim.agentUrl : sim.gatewayUrl;
  const response = await fetch(base + pathname, {
    method,
    headers: method === "POST" ? { "content-type": "application/json" } : {},
    body: method === "POST" ? JSON.stringify(args?.request ?? {}) : undefined,
  });
  const text = await response.text();
  if (!response.ok) throw text;
  return JSON.parse(text);
}

// Runs in the page first: a native bridge that hands every call to the test process.
function installForwardingBridge() {
  window.__WARDERLYN__ = {
    invoke: (cmd, args) =>
      window.__forwardInvoke(cmd, args ?? {}).then((reply) => (reply.ok ? reply.value : Promise.reject(reply.error))),
    listen: () => Promise.resolve(() => {}),
    closeWindow: () => Promise.resolve(),
  };
}

// Each general page, and whether it shows stored or agent texts.
const generalPages = [
  ["home", true],
  ["security", true],
  ["security/history", true],
  ["settings", false],
  ["settings/help-center", false],
  ["settings/community", true],
  ["security/safe-call", false],
  ["security/scam-support", true],
  ["security/scam-reimbursement", false],
  ["security/safe-web/device", true],
];

describe("suite pages in Chromium", () => {
  const { server, chromium } = useServedBrowser("desktop");
  let sim;
  before(async () => {
    sim = await startSimulator({ hostile: true });
  });
  after(() => sim?.close());

  test("hostile agent replies and stored texts run no script on any general page", async () => {
    const dialogs = [];
    chromium.context.on("dialog", (dialog) => {
      dialogs.push(dialog.message());
      void dialog.dismiss();
    });
    await chromium.context.exposeFunction("__forwardInvoke", (cmd, args) =>
      forward(sim, cmd, args).then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, error: String(error) }),
      ),
    );
    const view = await openPage(chromium.context, server.url, {
      storage: { ...signedInStorage, [suiteStateKey]: JSON.stringify(hostileSuiteState()) },
      bridge: installForwardingBridge,
    });
    try {
      // The replies really were hostile: the platform list shows the whole markup a careless
      // page would have run, as text.
      await waitInPage(
        view.page,
        (markup) => document.getElementById("platform-services").textContent.includes(markup),
        { arg: HOSTILE_MARKUP, message: "the hostile platform list" },
      );
      for (const [index, [hash, showsData]] of generalPages.entries()) {
        await view.page.evaluate((address) => (window.location.hash = `#/suite/${address}`), hash);
        await waitInPage(
          view.page,
          (address) => !document.getElementById("suite-stage").hidden && location.hash.endsWith(address),
          { arg: hash, message: `page ${hash}` },
        );
        if (index === 0) {
          // Both rail tabs and both Home forms, and the feedback modal on top of a page.
          await view.page.click("[data-suite-action='home-panel'][data-tab='control']");
          await view.page.click("[data-suite-action='home-panel'][data-tab='inbox']");
        }
        if (hash === "settings/community") await view.page.click("[data-suite-action='open-feedback-modal']");
        const found = await view.page.evaluate(hostileFindings);
        assert.deepEqual(found.bad, [], hash);
        if (showsData) assert.equal(found.marked, true, `${hash} shows the hostile texts as text`);
      }
      // Nothing injected may run: long enough for a marked image's failed load to report.
      await view.page.waitForTimeout(300);
      assert.equal(await view.page.evaluate(() => window.__warderlynHostile ?? null), null);
      assert.deepEqual(dialogs, []);
    } finally {
      await view.close();
    }
  });

  test("a re-render of the same page keeps scroll, typed text, focus and selection; a new page starts at the top", async () => {
    const view = await openPage(chromium.context, `${server.url}#/suite/security`, {
      width: 1100,
      height: 640,
      storage: signedInStorage,
    });
    try {
      const page = view.page;
      await putOffOnboarding(page);
      await page.waitForSelector("#suite-page-host .suite-link-grid");
      const host = "#suite-page-host";
      await page.$eval(host, (element) => (element.scrollTop = 420));
      // Clicked in place: a pointer click would first scroll the button into view.
      await page.$eval("#suite-page-host [data-suite-action='goto'][data-page='security']", (button) => button.click());
      assert.equal(await page.$eval(host, (element) => element.scrollTop), 420);
      await page.click("[data-suite-action='goto'][data-page='security-history']");
      assert.equal(await page.$eval(host, (element) => element.scrollTop), 0);

      await page.evaluate(() => (window.location.hash = "#/suite/settings/community"));
      await page.click("[data-suite-action='open-feedback-modal']");
      await page.selectOption("#suite-feedback-category", "performance");
      await page.fill("#suite-feedback-message", "The map froze after reconnecting");
      await page.$eval("#suite-feedback-message", (field) => field.setSelectionRange(4, 7));
      // Any render of the same page, here the address naming it again; its markup is unchanged, so
      // the field itself stays (a rebuilt one gets the same back: the interface's unit tests).
      const rendered = await page.evaluate(() => {
        const before = document.getElementById("suite-feedback-message");
        window.dispatchEvent(new HashChangeEvent("hashchange", { newURL: location.href, oldURL: location.href }));
        const after = document.getElementById("suite-feedback-message");
        return {
          replaced: before !== after,
          value: after.value,
          focused: document.activeElement === after,
          selection: [after.selectionStart, after.selectionEnd],
          category: document.getElementById("suite-feedback-category").value,
        };
      });
      assert.deepEqual(rendered, {
        replaced: false,
        value: "The map froze after reconnecting",
        focused: true,
        selection: [4, 7],
        category: "performance",
      });
    } finally {
      await view.close();
    }
  });

  test("screenshots of Home (basic and expert), the Security hub and Settings", async () => {
    mkdirSync(screenshotDir, { recursive: true });
    const shots = [
      ["browser-suite-home-basic.png", "home", {}],
      ["browser-suite-home-expert.png", "home", { toggles: { expert_mode: true } }],
      ["browser-suite-security.png", "security", {}],
      ["browser-suite-settings.png", "settings", { settingsTab: "general" }],
    ];
    for (const [name, hash, state] of shots) {
      const view = await openPage(chromium.context, `${server.url}#/suite/${hash}`, {
        storage: { ...signedInStorage, [suiteStateKey]: JSON.stringify(state) },
      });
      try {
        await putOffOnboarding(view.page);
        await view.page.waitForSelector("#suite-page-host section");
        await view.page.screenshot({ path: path.join(screenshotDir, name), animations: "disabled" });
      } finally {
        await view.close();
      }
    }
  });
});
