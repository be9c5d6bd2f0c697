// The installer's screens in the real window before the setup wizard: no payload source at all
// until one appears and Retry Detection finds it, and a download that fails until Retry Install
// prepares again without a new detection.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { httpsFileServer, makeBundle, zipOf } from "./support/installer-payloads.mjs";
import { cardShown, waitForSection } from "./support/installer-window.mjs";
import { limits, pollUntil } from "./support/poll.mjs";
import { launch, waitForBoot } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";

function waitForCard(session, title, message = title) {
  return pollUntil(
    async () => {
      const card = await cardShown(session);
      return card.shown && card.title === title && !card.primary.disabled && card;
    },
    { timeout: limits.long, interval: 100, message: `the card ${message}` },
  );
}

describe("no payload source", () => {
  let work;
  let app;
  let later;

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), "warderlyn-no-source-"));
    later = path.join(work, "Later", "Warderlyn.app");
    app = await launch("installer", {
      env: { WARDERLYN_INSTALLER_PAYLOAD_APP_PATH: later, WARDERLYN_INSTALLER_PAYLOAD_URL: "" },
    });
    await waitForBoot(app.session);
  });

  after(async () => {
    await app?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  test("says what is missing, waits, and Retry Detection finds a payload that appeared", async () => {
    const card = await waitForCard(app.session, "Install Warderlyn Desktop");
    assert.equal(
      card.body,
      "Installer payload missing. Configure WARDERLYN_INSTALLER_PAYLOAD_URL or include Warderlyn.app beside this installer.",
    );
    assert.equal(card.meta, "No local or remote payload source available.");
    assert.deepEqual([card.primary.label, card.secondary.hidden, card.steps], ["Retry Detection", true, null]);
    await screenshot(app.session, "installer-no-source.png");

    // Nothing has started once the page's own clock is past the moment at which the other
    // detection screens start by themselves (260 ms after they are drawn): its timers run in order.
    await app.session.execute(() => new Promise((resolve) => setTimeout(resolve, 600)));
    assert.deepEqual(await cardShown(app.session), card);

    makeBundle(later, { version: "1.4.0" });
    await app.session.click("#installer-app-primary-btn");
    const wizard = await waitForSection(app.session, "Preparation");
    assert.equal(wizard.tag, "Step 1 of 6");
    const staged = await app.session.execute(() => window.__WARDERLYN__.invoke("installer_query_native_setup_status"));
    assert.equal(staged.payload_ready.path, later);
  });
});

describe("a failed prepare", () => {
  let work;
  let server;
  let app;

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), "warderlyn-failed-prepare-"));
    server = await httpsFileServer();
    app = await launch("installer", {
      env: { WARDERLYN_INSTALLER_PAYLOAD_URL: server.url("payload.zip"), CURL_CA_BUNDLE: server.caFile },
    });
    await waitForBoot(app.session);
  });

  after(async () => {
    await app?.stop();
    await server?.close();
    rmSync(work, { recursive: true, force: true });
  });

  test("shows the error over the step that failed, in the error tone, and Retry Install prepares again", async () => {
    const card = await waitForCard(app.session, "Could not complete installation", "error screen");
    assert.equal(card.kicker, "Installer Error");
    assert.equal(card.body, `failed to download installer payload from ${server.url("payload.zip")}`);
    assert.equal(card.meta, "You can retry now or open the desktop app if it is already installed.");
    // The download is what failed: it is not shown as done, and the card is in the error tone.
    assert.deepEqual(card.steps, [
      "failed:Download installer files",
      "pending:Stage setup payload",
      "pending:Open setup",
    ]);
    assert.equal(card.progress, "12%");
    const tones = await app.session.execute(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return {
        kicker: style("#installer-app-kicker").borderTopColor,
        step: style("#installer-app-steps li.failed").borderTopColor,
        bar: style("#installer-app-progress-fill").backgroundImage,
      };
    });
    assert.deepEqual(
      [tones.kicker, tones.step, /rgb\(255, 122, 122\)/.test(tones.bar)],
      ["rgba(255, 122, 122, 0.36)", "rgb(255, 122, 122)", true],
    );
    assert.deepEqual(
      [card.primary.label, card.secondary.label, card.secondary.hidden],
      ["Retry Install", "Open Warderlyn", false],
    );
    await screenshot(app.session, "installer-error.png");

    const downloads = server.requests.length;
    server.serve("payload.zip", zipOf(makeBundle(path.join(work, "Warderlyn.app")), path.join(work, "payload.zip")));
    await app.session.click("#installer-app-primary-btn");
    await waitForSection(app.session, "Preparation");
    assert.equal(server.requests.length, downloads + 1);
    const staged = await app.session.execute(() => window.__WARDERLYN__.invoke("installer_query_native_setup_status"));
    assert.match(staged.payload_ready.detail, /^Installer payload is staged\./);
  });
});
