// The Private Browser, the Privacy hub, AntiTrack and Browser Extensions in the real window against
// the simulated agent: this Mac's browser registered under its stored device id, a managed session
// started and ended, the mode changed on the policy as read; AntiTrack switched on and a browser
// extension installed, both kept in the stored suite state; hostile agent texts; screenshots.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { OTHER_DEVICE_ID } from "../agent-sim/routes/backup.mjs";
import { sampleSecureBrowserPolicy } from "../agent-sim/data/private-browser-samples.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import {
  click,
  expectPagesShowHostileRepliesAsText,
  openSuitePage,
  waitForPage,
  waitForPageText,
  watchPage,
} from "./support/suite-pages.mjs";

const browserPath = "/v1/local-agent/privacy-browser/secure-browser";
const modal = "#suite-page-host .suite-private-browser-modal";

/**
 * Presses a modal button once it can be pressed: every agent status poll reloads the private
 * browser, and its buttons are disabled while a load runs.
 */
function press(session, action) {
  return session.click(`${modal} [data-suite-action='${action}']`);
}

/** Waits until the modal's facts (install state, session, family, blocked events, privacy actions) are `wanted`. */
function waitForFacts(session, wanted) {
  return session.waitFor(
    (selector, expected) =>
      JSON.stringify(
        [...document.querySelectorAll(`${selector} .suite-card-list .suite-list-row.compact strong`)].map(
          (node) => node.textContent,
        ),
      ) === expected,
    { message: `the modal reading ${wanted.join(", ")}` },
    modal,
    JSON.stringify(wanted),
  );
}

/** Waits until the modal shows `text` now (not earlier: that record is used up by the waits above). */
function waitForModalText(session, text) {
  return session.waitFor(
    (selector, wanted) => document.querySelector(selector)?.textContent.includes(wanted) === true,
    { message: `the modal showing ${text}` },
    modal,
    text,
  );
}

/** Waits until the Privacy hub's Private Browser card reads [its sentence, its state row]. */
function waitForPrivateBrowserCard(session, wanted) {
  return session.waitFor(
    (expected) => {
      const card = document.querySelectorAll("#suite-page-host .suite-three-col .suite-card")[2];
      const shown = [card?.querySelector("p")?.textContent, card?.querySelector(".suite-muted-row")?.textContent];
      return JSON.stringify(shown) === expected;
    },
    { message: `the Private Browser card reading ${wanted.join(", ")}` },
    JSON.stringify(wanted),
  );
}

const storedSuite = (session) =>
  session.execute(() => JSON.parse(window.localStorage.getItem("warderlyn.desktop.suite.v3")));

describe("Private Browser, Privacy, AntiTrack and Browser Extensions in the window", () => {
  const { sim, app } = useProgramWithAgent();

  before(() => signIn(app.session, "private@warderlyn.test"));

  test("this Mac's browser registered, a session started and ended, the mode changed", async () => {
    const { session } = app;
    await openSuitePage(session, "privacy", "Privacy");
    await click(session, "[data-suite-action='open-private-browser-modal']");
    await waitForPageText(session, "Supported browsers: webkit, chromium, gecko");
    // The other Mac's ready installation, active session and blocked event are not this Mac's.
    await waitForFacts(session, ["Not prepared", "Idle", "webkit", "0", "0"]);
    await waitForPrivateBrowserCard(session, [
      "Prepare a managed browser session before opening risky sites.",
      "Not prepared",
    ]);
    await sim.control.clearLog();

    await watchPage(session);
    await press(session, "private-browser-prepare");
    await waitForPageText(session, "Private Browser prepared for this Mac.");
    await waitForFacts(session, ["ready", "Idle", "webkit", "0", "0"]);
    await press(session, "private-browser-start");
    await waitForPageText(session, "Private Browser session started.");
    await waitForFacts(session, ["ready", "Active (Balanced)", "webkit", "1", "3"]);
    await waitForModalText(session, "pixel.adnet-tracker.example");
    await screenshot(session, "suite-private-browser.png");
    await press(session, "private-browser-cycle-mode");
    await waitForPageText(session, "Private Browser mode set to Hardened.");
    await press(session, "private-browser-end");
    await waitForPageText(session, "Private Browser session ended.");
    await waitForFacts(session, ["ready", "Idle", "webkit", "1", "0"]);

    const [deviceId, mirrored] = await session.execute(() => [
      window.localStorage.getItem("warderlyn.desktop.deviceId"),
      window.localStorage.getItem("warderlyn.desktop.privateBrowser.deviceId"),
    ]);
    assert.match(deviceId, /^desktop-webkit-[0-9a-f-]{36}$/);
    assert.equal(mirrored, deviceId);
    const changes = (await sim.control.log())
      .filter((entry) => entry.method !== "GET" && entry.path.startsWith(browserPath))
      .map((entry) => [`${entry.method} ${entry.path.slice(browserPath.length)}`, JSON.parse(entry.body.utf8)]);
    const { sessions } = (await sim.control.state())["private-browser"];
    const started = sessions.find((entry) => entry.device_id === deviceId);
    assert.deepEqual(
      changes.map(([request]) => request),
      ["POST /installations/register", "POST /sessions/start", "PUT /policy", `POST /sessions/${started.id}/end`],
    );
    const [[, register], [, start], [, policy], [, end]] = changes;
    assert.deepEqual(
      { ...register, metadata: register.metadata.action },
      {
        device_id: deviceId,
        platform: "desktop",
        browser_family: "webkit",
        status: "ready",
        app_version: "0.1.0",
        metadata: "prepare",
      },
    );
    assert.equal(register.metadata.surface, "desktop_suite");
    assert.deepEqual(
      [start.device_id, start.browser_family, start.metadata.action],
      [deviceId, "webkit", "start_session"],
    );
    assert.deepEqual(policy, { base_version: 2, policy: { ...sampleSecureBrowserPolicy(), mode: "hardened" } });
    assert.deepEqual([end.status, end.metadata.action], ["ended", "end_session"]);
    assert.ok(sessions.some((entry) => entry.device_id === OTHER_DEVICE_ID && entry.status === "active"));

    await click(session, `${modal} [data-suite-action='close-private-browser-modal']`);
    await session.waitFor(
      (selector) => document.querySelector(selector) === null,
      { message: "the modal closed" },
      modal,
    );
    await waitForPrivateBrowserCard(session, ["Prepared with Strict tracker blocking.", "State ready"]);
    await screenshot(session, "suite-privacy.png");
  });

  test("AntiTrack switched on from the Privacy hub and an extension installed, both kept", async () => {
    const { session } = app;
    await openSuitePage(session, "privacy", "Privacy");
    await click(session, "[data-suite-action='goto'][data-page='antitrack']");
    await waitForPage(session, "AntiTrack");
    await click(session, "[data-suite-action='toggle-antitrack']");
    await session.waitFor(
      () => document.querySelector("[data-suite-action='toggle-antitrack']")?.textContent === "Pause AntiTrack",
      { message: "AntiTrack on" },
    );
    await screenshot(session, "suite-antitrack.png");
    await openSuitePage(session, "privacy", "Privacy");
    await waitForPageText(session, "Tracker-deflection workflow is active.");

    await openSuitePage(session, "security/browser-extensions", "Browser Extensions");
    await click(session, "[data-suite-action='browser-extension-install'][data-browser='chrome']");
    await session.waitFor(
      () =>
        document.querySelector("[data-suite-action='browser-extension-install'][data-browser='chrome']")
          ?.textContent === "Reinstall",
      { message: "Chrome's extension installed" },
    );
    await screenshot(session, "suite-browser-extensions.png");
    const stored = await storedSuite(session);
    assert.deepEqual(
      [stored.antitrackEnabled, stored.browserExtensions],
      [true, { safari: true, chrome: true, firefox: false }],
    );
  });

  test("agent texts in the modal are shown, never run", async () => {
    const { session } = app;
    await openSuitePage(session, "privacy", "Privacy");
    await click(session, "[data-suite-action='open-private-browser-modal']");
    await waitForPageText(session, "Supported browsers: webkit, chromium, gecko");
    // The modal stays open across pages; opening the Privacy hub again loads it from the hostile agent.
    await openSuitePage(session, "privacy/antitrack", "AntiTrack");
    await expectPagesShowHostileRepliesAsText(session, sim.control, [["privacy", "Privacy"]]);
    await screenshot(session, "suite-private-browser-hostile.png");
  });
});
