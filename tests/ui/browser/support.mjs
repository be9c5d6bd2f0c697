// Serves a built interface over loopback and drives it with Debian's Chromium (never a
// downloaded browser). The dist comes from WARDERLYN_UI_DIST, else from the native build's
// interface folder under WARDERLYN_BUILD_DIR, else it is built into a temporary folder.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import { limits } from "../../e2e/support/poll.mjs";
import { pageSnapshot } from "../../e2e/support/webdriver.mjs";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const uiDir = path.join(repoRoot, "ui");
const { chromium } = createRequire(path.join(uiDir, "package.json"))("playwright-core");

export const screenshotDir = path.join(repoRoot, "build", "screenshots");

let builtRoot = null;

/** The folder holding <mode>/index.html for both modes. */
export function distRoot() {
  if (process.env.WARDERLYN_UI_DIST) return process.env.WARDERLYN_UI_DIST;
  const native = process.env.WARDERLYN_BUILD_DIR && path.join(process.env.WARDERLYN_BUILD_DIR, "interface");
  if (native && existsSync(path.join(native, "desktop", "index.html"))) return native;
  if (!builtRoot) {
    builtRoot = mkdtempSync(path.join(tmpdir(), "warderlyn-ui-dist-"));
    const result = spawnSync(process.execPath, [path.join(uiDir, "scripts/build-modes.mjs"), "--out", builtRoot], {
      cwd: uiDir,
      encoding: "utf8",
    });
    if (result.status !== 0) throw new Error(`interface build failed:\n${result.stderr}${result.stdout}`);
    process.once("exit", () => rmSync(builtRoot, { recursive: true, force: true }));
  }
  return builtRoot;
}

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".json": "application/json",
};

/** A static server of one mode's dist on 127.0.0.1; resolves with { url, close }. */
export function serve(mode = "desktop") {
  const root = path.join(distRoot(), mode);
  const server = createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const file = path.join(root, pathname === "/" ? "index.html" : pathname);
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), "warderlyn-chromium-"));
  // A persistent context is how the client accepts a profile folder of our choosing.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  // Every wait of the browser's client (clicks, locators, waits for functions) is bounded by the
  // same limit as the end-to-end waits.
  context.setDefaultTimeout(limits.step);
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * For one describe block: `mode`'s dist served and Chromium launched before its first test, both
 * closed after its last. The two objects handed back stay empty until then.
 */
export function useServedBrowser(mode = "desktop") {
  const server = {};
  const chromium = {};
  before(async () => {
    Object.assign(server, await serve(mode));
    Object.assign(chromium, await launchBrowser());
  });
  after(async () => {
    await chromium.close?.();
    await server.close?.();
  });
  return { server, chromium };
}

/**
 * A new page that records console errors and uncaught errors. Local storage is emptied and then
 * seeded with `storage` before any script runs; `bridge` (a function run in the page first) may
 * install a stand-in for the native bridge, and `watch` (another, run before it) may observe the
 * page from its first paint, and `clock` installs a clock the test can hold.
 */
export async function openPage(
  context,
  url,
  { width = 1280, height = 840, storage = {}, watch, bridge, bridgeArg, clock = false } = {},
) {
  const page = await context.newPage();
  await page.setViewportSize({ width, height });
  // A clock the test can hold (page.clock.pauseAt), to keep the page's timers from acting.
  if (clock) await page.clock.install();
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.addInitScript((entries) => {
    window.localStorage.clear();
    for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value);
  }, storage);
  if (watch) await page.addInitScript(watch);
  if (bridge) await page.addInitScript(bridge, bridgeArg);
  await page.goto(url);
  await waitInPage(page, () => document.documentElement.dataset.booted === "true", {
    message: "page boot",
    timeout: limits.long,
  });
  return { page, errors, close: () => page.close() };
}

/**
 * Waits until `predicate` (run in the page with `arg`) returns a truthy value.
 * A wait that fails says what it waited for and what the page showed at the end.
 */
export async function waitInPage(page, predicate, { arg, message, timeout = limits.step, polling = 50 } = {}) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling });
  } catch (error) {
    const shown = await page.evaluate(pageSnapshot).catch((failure) => failure.message);
    throw new Error(
      `${message ?? String(predicate)} not met within ${timeout} ms (last seen: ${JSON.stringify(shown)})`,
      {
        cause: error,
      },
    );
  }
}

export const signedInStorage = {
  "warderlyn.desktop.preferences.v2": JSON.stringify({
    authGatePassed: true,
    authMethod: "session",
    shellLayoutVersion: 2,
  }),
};

/**
 * The browser-mode agent always reports the desktop onboarding pending, so its modal opens over
 * the page once the first expertise load has answered. This waits for that load and puts the
 * modal off with "Later", as a user who wants the page behind it would.
 */
export async function putOffOnboarding(page) {
  // The modal, or the expertise panel's line where the suite does not cover the dashboard (the
  // covered dashboard is drawn once it shows again).
  await waitInPage(
    page,
    () =>
      !document.getElementById("desktop-onboarding-modal").hidden ||
      document.getElementById("expertise-state").textContent.includes("onboarding"),
    { message: "the first expertise load" },
  );
  if (await page.locator("#desktop-onboarding-modal").isVisible()) await page.click("#desktop-onboarding-close-btn");
}

/** The suite's pages as the route table lists them: [key, address]. */
export function suitePages() {
  const source = readFileSync(path.join(repoRoot, "ui/src/suite/routes.ts"), "utf8");
  const rows = [...source.matchAll(/\[\s*"([a-z0-9-]+)",\s*"([a-z0-9/-]+)",\s*"[a-z]+",\s*\[[^\]]*\]\s*,?\s*\]/g)];
  return rows.map(([, key, address]) => [key, address]);
}

/** Opens a suite page by its address and waits until the suite shows it. */
export async function showSuitePage(page, key, address) {
  const hash = `#/suite/${address}`;
  await page.evaluate((wanted) => (window.location.hash = wanted), hash);
  await waitInPage(
    page,
    (wanted) =>
      !document.getElementById("suite-stage").hidden &&
      window.location.hash === wanted &&
      document.getElementById("suite-page-host").childElementCount > 0,
    { arg: hash, message: `page ${key}` },
  );
}
