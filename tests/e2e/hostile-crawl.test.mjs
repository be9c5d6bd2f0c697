// The dashboard and every suite page in the real window, against a hostile agent and with hostile
// stored state: each page opened, each visible action clicked once unless it destroys something,
// and afterwards nothing injected has run, no error or rejection went uncaught, and the program
// is still up. The pages come from the interface's own route table, so a new page joins by itself.
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { hostileValue } from "../agent-sim/lib/hostile.mjs";
import { homeWithFakeBrowser } from "./support/fake-browser.mjs";
import { hostileFindings, hostileSuiteState, suiteStateKey } from "./support/hostile-suite-state.mjs";
import { limits } from "./support/poll.mjs";
import { launchAgainst, programPids, repoRoot } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { restartWithSuiteState } from "./support/suite-pages.mjs";

// [page key, address under "#/suite/"], in the table's order.
function suitePages() {
  const source = readFileSync(path.join(repoRoot, "ui/src/suite/routes.ts"), "utf8");
  const rows = [...source.matchAll(/\[\s*"([a-z0-9-]+)",\s*"([a-z0-9/-]+)",\s*"[a-z]+",\s*\[[^\]]*\]\s*,?\s*\]/g)];
  return rows.map(([, key, address]) => [key, address]);
}

// Names of actions that erase, remove or end something, or leave the signed-in suite.
const destructive =
  /(^|-)(delete|remove|erase|wipe|sign-?out|lock|uninstall|quit|clear|reset|export|restore|rotate-keys)(-|$)|^(secure-file-eraser-run|file-cleanup-run|app-cache-run)$/;

// Runs in the page before the crawl: dialogs are answered without blocking the driver (an alert is
// only noted, so an injected alert(1) shows), and uncaught errors and rejections are kept.
function watchPage() {
  const seen = (window.__crawlSeen = { alerts: [], errors: [] });
  window.alert = (message) => void seen.alerts.push(String(message));
  window.confirm = () => true;
  window.prompt = () => 'crawl<img src=x onerror="window.__warderlynHostile=1">';
  window.addEventListener("error", (event) => seen.errors.push(`error: ${event.message}`));
  window.addEventListener("unhandledrejection", (event) =>
    seen.errors.push(`unhandled rejection: ${event.reason?.stack ?? event.reason}`),
  );
}

// Runs in the page: clicks each visible element that `selector` matches inside `within` once (by
// its action and data), skipping names that `skipSource` matches. With a `hash`, an action that
// leaves that suite page is followed by a return to it; without, the suite and the route overlay,
// which cover the dashboard, are closed again. Returns what was clicked.
async function clickEverything(selector, within, skipSource, hash) {
  const skip = new RegExp(skipSource);
  const stage = () => document.getElementById("suite-stage");
  const back = async () => {
    if (hash === null) {
      const overlay = document.getElementById("modal-overlay");
      if (overlay && !overlay.hidden && overlay.dataset.kind) document.getElementById("modal-action")?.click();
      if (!stage().hidden) document.getElementById("suite-back-to-vpn").click();
      return false;
    }
    if (!stage().hidden && window.location.hash === hash) return false;
    // The suite draws the page on the hash change, which comes after the address has changed.
    const drawn = new Promise((resolve) => {
      window.addEventListener("hashchange", () => setTimeout(resolve, 0), { once: true });
      setTimeout(resolve, 3000);
    });
    window.location.hash = hash;
    await drawn;
    return true;
  };
  const turn = () => new Promise((resolve) => setTimeout(resolve, 0));
  const root = () => document.querySelector(within);
  const visible = (element) => element.getClientRects().length > 0 && !element.closest("[hidden]") && !element.disabled;
  const name = (element) => element.dataset.suiteAction ?? element.id ?? "";
  const signature = (element) =>
    [
      name(element),
      ...Object.entries(element.dataset)
        .filter(([key]) => key !== "suiteAction")
        .sort(),
    ].join("|");
  // The page's data loads after it opens and draws more actions: wait until it stops changing.
  const settle = async () => {
    let changed = true;
    const observer = new MutationObserver(() => (changed = true));
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    for (let waited = 0; changed && waited < 1000; waited += 250) {
      changed = false;
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    observer.disconnect();
  };
  await settle();
  const clicked = new Set();
  for (let round = 0; round < 150; round += 1) {
    await back();
    const next = [...(root()?.querySelectorAll(selector) ?? [])].find(
      (element) => visible(element) && !clicked.has(signature(element)) && !skip.test(name(element)),
    );
    if (!next) break;
    clicked.add(signature(next));
    next.click();
    await turn();
  }
  return [...clicked];
}

describe("hostile crawl of every page", () => {
  let sim;
  let browser;
  const app = {};

  before(async () => {
    sim = await spawnSimulator({ hostile: true });
    browser = homeWithFakeBrowser({ schemes: ["https", "http", "mailto"] });
    Object.assign(app, await launchAgainst(sim, { home: browser.home, env: browser.env }));
    await signIn(app.session, "crawl@warderlyn.test");
    // Every stored text marked: the page's own stored state, plus lists it keeps empty at first.
    const stored = await app.session.execute((key) => JSON.parse(window.localStorage.getItem(key)), suiteStateKey);
    await restartWithSuiteState(app, sim, { ...hostileValue(stored), ...hostileSuiteState() }, { env: browser.env });
    // A page with many actions takes longer to crawl than the driver's default script limit.
    await app.session.command("POST", "/timeouts", { script: limits.test });
    await app.session.execute(watchPage);
  });
  after(async () => {
    await app.stop?.();
    await sim?.stop();
    if (browser) rmSync(browser.home, { recursive: true, force: true });
  });

  const expectNothingRan = async (where) => {
    const seen = await app.session.execute(() => ({
      ...window.__crawlSeen,
      hostile: window.__warderlynHostile ?? null,
    }));
    assert.deepEqual(seen.errors, [], `${where}: uncaught errors`);
    assert.deepEqual(
      seen.alerts.filter((message) => message === "1"),
      [],
      `${where}: an injected alert`,
    );
    assert.equal(seen.hostile, null, `${where}: injected script ran`);
  };

  test("the dashboard's visible controls, each clicked once", async () => {
    const clicked = await app.session.execute(clickEverything, "button", "body", destructive.source, null);
    assert.ok(clicked.length > 10, `clicked only ${clicked.join(", ")}`);
    await expectNothingRan("dashboard");
  });

  test("every suite page opens and takes a click on each visible action", async () => {
    const pages = suitePages();
    assert.ok(pages.length >= 46, `${pages.length} pages in the route table`);
    const report = [];
    for (const [key, address] of pages) {
      const hash = `#/suite/${address}`;
      await app.session.execute((wanted) => (window.location.hash = wanted), hash);
      await app.session.waitFor(
        (wanted) =>
          !document.getElementById("suite-stage").hidden &&
          window.location.hash === wanted &&
          document.getElementById("suite-page-host").childElementCount > 0,
        { message: `page ${key}` },
        hash,
      );
      const clicked = await app.session.execute(
        clickEverything,
        "[data-suite-action]",
        "#suite-page-host",
        destructive.source,
        hash,
      );
      report.push(`${key}: ${clicked.length}`);
      assert.deepEqual((await app.session.execute(hostileFindings)).bad, [], key);
      await expectNothingRan(key);
    }
    console.log(`clicked per page: ${report.join(", ")}`);
  });

  test("the program is still up, and no marked address reached the browser", async () => {
    assert.ok(programPids(app.home).length > 0, "the program is running");
    assert.equal(await app.session.execute(() => document.documentElement.dataset.booted), "true");
    await app.session.execute(() => (window.location.hash = "#/suite/home"));
    await screenshot(app.session, "hostile-crawl-home.png");
    for (const address of browser.opened()) assert.match(address, /^(https?:\/\/|mailto:)/, address);
  });
});
