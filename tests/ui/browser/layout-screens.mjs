// Every screen fits the window at each size the program offers, with the simulated agent's normal
// replies and with hostile ones: the sign-in gate, the dashboard in its states and layouts, every
// suite page of the route table, the installer's screens and the setup wizard's sections. A screen
// fails on content past the edge of the box that holds it, or on a control, pill or card over
// another; the table of every screen is printed, with each fault named. One test file runs it for
// each kind of data, so the two run side by side.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { startSimulator } from "../../agent-sim/server.mjs";
import { hostileText, hostileValue } from "../../agent-sim/lib/hostile.mjs";
import { hostileSuiteState, suiteStateKey } from "../../e2e/support/hostile-suite-state.mjs";
import { exposeForwarding, forwardCommand, installForwardingBridge, unforwarded } from "./agent-forward.mjs";
import { faultyRows, findLayoutFaults, layers, layoutReport, pageSettled, restless } from "./layout-measure.mjs";
import { openPage, screenshotDir, serve, showSuitePage, suitePages, useServedBrowser, waitInPage } from "./support.mjs";

// The default window, the compact layout, the menu's compact view and a large screen.
const sizes = [
  [1280, 840],
  [1050, 800],
  [460, 560],
  [1920, 1080],
];
const sizeName = ([width, height]) => `${width}x${height}`;

// [page key, address under "#/suite/"], in the route table's order.
// Screens shown in pictures at every size whatever the table says, with the data they need; with
// WARDERLYN_LAYOUT_PICTURES=all, every screen (a faulty one always has its picture).
const everyPicture = process.env.WARDERLYN_LAYOUT_PICTURES === "all";
const pictured = new Set([
  "normal password-vault",
  "normal safe-web",
  "normal dashboard",
  "normal dashboard, map hidden",
  "normal settings",
  "hostile vulnerability-management",
  "hostile wifi-security",
  "hostile secure-calendar",
  "hostile ransomware-protection",
  "hostile safe-email",
  "hostile secure-file-eraser",
]);

const rows = [];

/** Resizes the viewport and waits until the page has taken the new size in. */
async function resize(page, [width, height]) {
  const current = page.viewportSize();
  if (current.width === width && current.height === height) return;
  const resized = page.evaluate(
    () => new Promise((resolve) => window.addEventListener("resize", () => resolve(), { once: true })),
  );
  await page.setViewportSize({ width, height });
  await resized;
}

/** Measures what `roots` select at `size` once the page is still, and keeps the row. */
async function measure(page, screen, data, size, roots, { frames = true } = {}) {
  await resize(page, size);
  const moving = await page.evaluate(pageSettled, { frames });
  const found = await page.evaluate(findLayoutFaults, { roots, ...layers });
  if (moving.length > 0) found.overflow.push(...restless(moving));
  const row = { screen, size: sizeName(size), data, ...found };
  rows.push(row);
  const faulty = found.overflow.length + found.overlap.length > 0;
  if (faulty || everyPicture || pictured.has(`${data} ${screen}`)) {
    const name = `layout-${screen.replace(/[^a-z0-9]+/gi, "-")}-${row.size}-${data}.png`.toLowerCase();
    await page.screenshot({ path: path.join(screenshotDir, name), animations: "disabled" });
  }
  return row;
}

/** Measures one screen at every size, the viewport left at the last. */
async function measureAtEverySize(page, screen, data, roots, options) {
  for (const size of sizes) await measure(page, screen, data, size, roots, options);
}

/** The layout tests with `data` ("normal" or "hostile") from the simulated agent and storage. */
export function describeLayout(data) {
  describe(`layout at every size, ${data} data`, () => {
    const { server, chromium } = useServedBrowser("desktop");
    const sims = {};
    let installer;
    let target;

    before(async () => {
      mkdirSync(screenshotDir, { recursive: true });
      sims[data] = await startSimulator({ hostile: data === "hostile" });
      installer = await serve("installer");
      await exposeForwarding(chromium.context, () => target);
    });
    after(async () => {
      await installer?.close();
      await Promise.all(Object.values(sims).map((sim) => sim.close()));
      const report = layoutReport(rows);
      writeFileSync(path.join(screenshotDir, `layout-report-${data}.txt`), `${report}\n`);
      console.log(report);
    });

    const shell = [".app-shell"];
    const click = (page, selector) => page.locator(selector).click();
    const visible = (page, selector) => page.locator(selector).isVisible();

    {
      test(`the sign-in gate and the dashboard in its states, ${data} data`, async () => {
        target = { sim: sims[data], hostile: data === "hostile" };
        const storage = data === "hostile" ? { [suiteStateKey]: JSON.stringify(hostileSuiteState()) } : {};
        const view = await openPage(chromium.context, server.url, { storage, bridge: installForwardingBridge });
        const { page } = view;
        const before = rows.length;
        try {
          await measureAtEverySize(page, "sign-in gate", data, ["#auth-gate"]);
          await click(page, "#auth-get-started-btn");
          await measureAtEverySize(page, "sign-in form", data, ["#auth-gate"]);
          const email = data === "hostile" ? hostileText("layout@warderlyn.test") : "layout@warderlyn.test";
          await page.fill("#auth-email", email);
          await page.fill("#auth-password", "correct horse");
          await click(page, "#auth-submit-btn");
          await waitInPage(page, () => document.getElementById("auth-gate").hidden, { message: "the gate passed" });
          if (await visible(page, "#desktop-onboarding-modal")) {
            await measureAtEverySize(page, "onboarding modal", data, ["#desktop-onboarding-modal"]);
            await click(page, "#desktop-onboarding-close-btn");
          }

          for (const size of sizes) {
            await measure(page, "dashboard", data, size, shell);
            const widget = await visible(page, "#widget-panel");
            await click(page, widget ? "#widget-map-toggle-btn" : "#map-visibility-toggle");
            await measure(page, "dashboard, map hidden", data, size, shell);
            await click(page, widget ? "#widget-map-toggle-btn" : "#map-visibility-toggle");
            if (!widget) {
              await click(page, "#secondary-toggle");
              await measure(page, "dashboard, details shown", data, size, shell);
              await click(page, "#secondary-toggle");
              await click(page, "#map-focus-toggle");
              await measure(page, "dashboard, map enlarged", data, size, shell);
              await click(page, "#map-focus-toggle");
            }
          }

          // The expert panels: the advanced settings open, with the expertise profile's tools.
          await page.evaluate(() => document.body.classList.add("expert-mode-enabled"));
          await resize(page, sizes[0]);
          await page.evaluate(() => {
            for (const details of document.querySelectorAll("#legacy-layout details")) details.open = true;
          });
          await measureAtEverySize(page, "dashboard, expertise panel", data, shell);
          await resize(page, sizes[0]);
          await click(page, "#onboarding-complete-btn");
          await waitInPage(page, () => !document.getElementById("desktop-onboarding-modal").hidden, {
            message: "the onboarding modal",
          });
          await measureAtEverySize(page, "onboarding modal", data, ["#desktop-onboarding-modal"]);
          await resize(page, sizes[0]);
          await click(page, "#desktop-onboarding-close-btn");
          await click(page, "#ops-view-toggle");
          await waitInPage(page, () => !document.getElementById("ops-stage").hidden, {
            message: "the operations deck",
          });
          await measureAtEverySize(page, "operations deck", data, shell);
          await resize(page, sizes[0]);
          await click(page, "#ops-view-toggle");
          await page.evaluate(() => {
            for (const details of document.querySelectorAll("#legacy-layout details")) details.open = false;
            document.body.classList.remove("expert-mode-enabled");
          });

          // Connected: the route overlay's outcome, then the dashboard with the route up.
          await click(page, "#connect-btn");
          await waitInPage(page, () => document.getElementById("modal-overlay").dataset.kind === "connected", {
            message: "the connect's outcome",
          });
          await measureAtEverySize(page, "route overlay, connected", data, ["#modal-overlay"]);
          await resize(page, sizes[0]);
          await click(page, "#modal-action");
          await waitInPage(page, () => document.getElementById("modal-overlay").hidden, {
            message: "the overlay closed",
          });
          for (const size of sizes) {
            await measure(page, "dashboard, connected", data, size, shell);
            const widget = await visible(page, "#widget-panel");
            await click(page, widget ? "#widget-map-toggle-btn" : "#map-visibility-toggle");
            await measure(page, "dashboard, connected, map hidden", data, size, shell);
            await click(page, widget ? "#widget-map-toggle-btn" : "#map-visibility-toggle");
          }
        } finally {
          await view.close();
        }
        assert.deepEqual(faultyRows(rows.slice(before)), []);
      });

      test(`every suite page, ${data} data`, async () => {
        target = { sim: sims[data], hostile: data === "hostile" };
        // Signed in at the agent, as the gate's sign-in leaves it, so every account text is there.
        const signedIn = await fetch(`${sims[data].agentUrl}/v1/local-agent/session/authenticate`, {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify({ email: "layout@warderlyn.test", password: "correct horse" }),
        });
        assert.equal(signedIn.ok, true);
        // No route up from the dashboard's test: the pages start from an idle route.
        await forwardCommand(sims[data], "agent_disconnect");
        const preferences = JSON.stringify({ authGatePassed: true, authMethod: "session", shellLayoutVersion: 2 });
        const storage = {
          "warderlyn.desktop.preferences.v2": preferences,
          ...(data === "hostile" ? { [suiteStateKey]: JSON.stringify(hostileSuiteState()) } : {}),
        };
        const view = await openPage(chromium.context, server.url, { storage, bridge: installForwardingBridge });
        const { page } = view;
        const before = rows.length;
        const suite = ["#suite-stage"];
        try {
          const pages = suitePages();
          assert.ok(pages.length >= 46, `${pages.length} pages in the route table`);
          for (const [key, address] of pages) {
            await showSuitePage(page, key, address);
            await measureAtEverySize(page, key, data, suite);
            // The basic Home starts a connect of the idle route by itself; its outcome covers the
            // suite until closed.
            if (key === "home" && (await page.locator(".suite-basic-home").count()) > 0) {
              await waitInPage(page, () => document.getElementById("modal-overlay").dataset.kind === "connected", {
                message: "the connect's outcome",
              });
              await click(page, "#modal-action");
            }
            if (key === "settings") {
              const tabs = await page.$$eval("[data-suite-action='settings-tab']", (buttons) =>
                buttons.filter((button) => !button.classList.contains("active")).map((button) => button.dataset.tab),
              );
              for (const tab of tabs) {
                await page.locator(`[data-suite-action='settings-tab'][data-tab='${tab}']`).click();
                await measureAtEverySize(page, `settings, ${tab} tab`, data, suite);
              }
            }
          }
          // The section menu of a narrow window, unfolded.
          await resize(page, sizes[2]);
          await click(page, "#suite-mobile-nav-toggle");
          await measure(page, "suite navigation, unfolded", data, sizes[2], suite);
        } finally {
          await view.close();
        }
        // Every page had its data: each command it called reached the simulated agent.
        assert.deepEqual([...unforwarded], []);
        assert.deepEqual(faultyRows(rows.slice(before)), []);
      });
    }

    {
      test(`the installer's screens and the setup wizard, ${data} data`, async () => {
        const mark = data === "hostile" ? hostileValue : (value) => value;
        const replies = installerReplies(mark);
        const page = await chromium.context.newPage();
        const before = rows.length;
        const card = ["#installer-app-shell"];
        const settle = { frames: false };
        const title = (text) => page.locator("#installer-app-title", { hasText: text }).waitFor();
        try {
          await page.setViewportSize({ width: sizes[0][0], height: sizes[0][1] });
          // The clock is the browser context's: installed once, resumed when the page is done with it.
          await page.clock.install();
          await page.addInitScript(heldBridge, replies.immediate);
          await page.goto(installer.url);
          await title("Checking your Mac");
          // The page's timers wait for the test from here: each screen stays until it is measured.
          await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 3_600_000);
          await measureAtEverySize(page, "installer, checking", data, card, settle);
          await release(page, "installer_detect_status", replies.installed);
          await title("already installed");
          await measureAtEverySize(page, "installer, update found", data, card, settle);
          await page.clock.runFor(260 + 220);
          await title("Preparing update");
          await measureAtEverySize(page, "installer, preparing", data, card, settle);
          await release(page, "installer_prepare_payload", { error: replies.prepareError });
          await title("Could not complete");
          await measureAtEverySize(page, "installer, error", data, card, settle);
          await click(page, "#installer-app-primary-btn");
          await page.clock.runFor(220);
          await release(page, "installer_prepare_payload", replies.prepared);
          await title("Continue setup");
          await measureAtEverySize(page, "installer, setup ready", data, card, settle);
          await page.clock.runFor(420);
          await page.locator("#installer-step-list button").first().waitFor();
          const sections = await page.locator("#installer-step-list button").count();
          for (let index = 0; index < sections; index += 1) {
            await page.locator(`[data-installer-step-index='${index}']`).click();
            const name = await page.locator(`[data-installer-step-index='${index}'] strong`).textContent();
            await measureAtEverySize(page, `setup wizard, ${name}`, data, ["#auth-gate"], settle);
          }
        } finally {
          await page.clock.resume();
          await page.close();
        }
        // No payload source at all: the screen that waits for the user.
        const waiting = await chromium.context.newPage();
        try {
          await waiting.setViewportSize({ width: sizes[0][0], height: sizes[0][1] });
          await waiting.addInitScript(heldBridge, { ...replies.immediate, installer_detect_status: replies.noSource });
          await waiting.goto(installer.url);
          await waiting.locator("#installer-app-primary-btn", { hasText: "Retry Detection" }).waitFor();
          await measureAtEverySize(waiting, "installer, no payload source", data, card);
        } finally {
          await waiting.close();
        }
        assert.deepEqual(faultyRows(rows.slice(before)), []);
      });
    }
  });
}

// Runs in the page before its scripts: commands named in `replies` answer at once, every other
// one waits until the test calls window.__release(command, value or {error}).
function heldBridge(replies) {
  const held = {};
  window.__pendingInvokes = 0;
  window.__invokesSettled = [];
  window.__release = (command, value) => {
    for (const settle of held[command] ?? []) settle(value);
    held[command] = [];
  };
  window.__WARDERLYN__ = {
    invoke(cmd) {
      if (Object.prototype.hasOwnProperty.call(replies, cmd)) return Promise.resolve(replies[cmd]);
      return new Promise((resolve, reject) =>
        (held[cmd] ??= []).push((value) =>
          value && typeof value === "object" && "error" in value ? reject(value.error) : resolve(value),
        ),
      );
    },
    listen: () => Promise.resolve(() => {}),
    closeWindow: () => Promise.resolve(),
  };
}

const release = (page, command, value) =>
  page.evaluate(([name, reply]) => window.__release(name, reply), [command, value]);

// What the native side of an installer on a Mac answers; `mark` makes every text hostile.
function installerReplies(mark) {
  const target = "/Users/layout/Applications/Warderlyn.app";
  const detection = mark({
    target_app_name: "Warderlyn",
    target_app_path: target,
    installed: true,
    installed_version: "1.0.0",
    installer_version: "2.0.0",
    bundled_app_available: true,
    bundled_app_path: "/Volumes/Install Warderlyn/Warderlyn.app",
    bundled_version: "2.0.0",
    remote_payload_configured: false,
  });
  const check = (status, detail) =>
    mark({ status, configured: status !== "action_required", detail, path: null, bundle_id: null });
  const status = {
    generated_at: "2026-01-01T08:00:00Z",
    target_app_path: mark(target),
    target_app_installed: false,
    setup_bundle_path: mark("/Volumes/Install Warderlyn/Warderlyn.app"),
    next_required_action: mark("Finish setup to install Warderlyn into Applications."),
    warnings: mark(["Full Disk Access is reviewed after installation."]),
    payload_ready: check("ready", "Staged payload verified."),
    local_agent: check("pending", "Checked after installation."),
    gateway: check("pending", "Checked after installation."),
    backend_account: check("pending", "Checked after installation."),
    onboarding_sync: check("pending", "Checked after installation."),
    background_helper: check("pending", "Helper staged."),
    login_item: check("pending", "Login item staged."),
    tunnel_extension: check("pending", "Tunnel extension staged."),
    filter_data_provider: check("pending", "Filter staged."),
    filter_control_provider: check("pending", "Filter staged."),
    full_disk_access: check("action_required", "Approve Full Disk Access in System Settings."),
    certificate_trust: check("action_required", "Trust the Warderlyn certificate."),
  };
  return {
    immediate: {
      get_config: { agent_url: "http://127.0.0.1:4004", gateway_url: "http://127.0.0.1:4000", app_version: "2.0.0" },
      set_tray_tooltip: null,
      installer_enter_setup_window: null,
      installer_query_native_setup_status: status,
      installer_bootstrap_native_components: mark({
        detail: "Prepared macOS components were verified.",
        login_item_registered: false,
        applied_actions: [],
        warnings: [],
      }),
      agent_status: { connected: false, node_id: null, endpoint: null, killswitch_enabled: true, dns_enabled: true },
      gateway_health: { online: true, detail: mark("healthy"), status_code: 200, latency_ms: 7 },
    },
    installed: detection,
    noSource: { ...detection, installed: false, bundled_app_available: false, remote_payload_configured: false },
    prepareError: mark("payload is missing Contents/Info.plist"),
    prepared: mark({
      mode: "update",
      prepared: true,
      prepared_payload_path: "/Volumes/Install Warderlyn/Warderlyn.app",
      target_app_path: target,
      detail: "Prepared update payload from local payload. Warderlyn will be updated after setup completes.",
    }),
  };
}
