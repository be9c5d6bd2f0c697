// Scans, antivirus, quarantine, LiveUpdate and the ML inbox in the real window against the
// simulated agent, as a user goes through them: one program for the whole file, the agent turned
// hostile for the last test.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { recordShownTexts, waitForShownText } from "./support/elements.mjs";
import { hostileFindings } from "./support/hostile-suite-state.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { openSuitePage, waitForPageText, watchPage } from "./support/suite-pages.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import { limits } from "./support/poll.mjs";

const host = "#suite-page-host";

/** Waits until the page shows the text (its refreshes and actions end on their own time). */
function waitForText(session, text, message = text, timeout = limits.step) {
  return session.waitFor(
    (wanted) => document.getElementById("suite-page-host").textContent.includes(wanted),
    { timeout, message },
    text,
  );
}

const historyRows = (session) =>
  session.execute(() =>
    [...document.querySelectorAll("#suite-page-host .suite-list-row")].map((row) => [
      row.querySelector("strong").textContent,
      row.querySelector("p").textContent,
    ]),
  );

describe("threat protection pages in the window", () => {
  const { sim, app } = useProgramWithAgent();
  before(async () => {
    await signIn(app.session, "scans@warderlyn.test");
    await app.session.waitFor(() => document.fonts.status === "loaded", { message: "fonts" });
  });

  test("a quick scan runs from Start to its completion and is recorded in History", async () => {
    const { session } = app;
    await sim.control.jobDefault(4);
    await openSuitePage(session, "security/scans", "Scans");
    await session.click(`${host} [data-suite-action='start-scan'][data-preset='quick']`);
    await session.waitFor(
      () => /^Scanning\.\.\. \d+%$/.test(document.querySelector(".suite-scan-core strong")?.textContent),
      {
        message: "the runner card",
      },
    );
    await screenshot(session, "security-scans-running.png");
    await session.waitFor(
      () => document.querySelector(".suite-scan-core strong")?.textContent === "Quick Scan complete",
      { message: "Quick Scan complete" },
    );
    await screenshot(session, "security-scans-complete.png");
    await session.clickUntil(
      `${host} [data-suite-action='smart-scan-finish']`,
      () => document.querySelector(".suite-scan-ring") === null,
      { message: "card closed" },
    );
    assert.match(
      await session.execute(() => document.getElementById("suite-page-host").textContent),
      /\u2022 1284 files/,
    );

    await openSuitePage(session, "security/history", "Security History");
    assert.deepEqual((await historyRows(session))[0], [
      "Quick Scan completed",
      "1284 files scanned with 0 detections and 0 quarantined item(s).",
    ]);
    await openSuitePage(session, "security", "Security");
    // Opening the hub refreshes the antivirus state, which words the label from the job itself.
    await waitForText(session, "Last scan: Quick Scan \u2022 ");
    await waitForText(session, "\u2022 1284 files");
    const polls = (await sim.control.log()).filter((entry) => entry.path.startsWith("/v1/local-agent/scan/jobs/"));
    assert.ok(polls.length >= 4, `the job was polled until it completed (${polls.length} polls)`);
  });

  test("a quarantined item is restored only once the confirmation is accepted", async () => {
    const { session } = app;
    await openSuitePage(session, "security/quarantine", "Quarantine");
    await session.waitFor(
      (wanted) => document.querySelector(wanted) !== null,
      { message: "the quarantined items" },
      `${host} [data-suite-action='quarantine-restore']`,
    );
    await screenshot(session, "quarantine.png");
    const restore = `${host} [data-suite-action='quarantine-restore'][data-id='q-1001']`;
    await session.click(restore);
    assert.equal(await session.alertText(), "Restore invoice_review.scr from quarantine back onto this Mac?");
    await session.answerAlert(false);
    await session.click(restore);
    await session.answerAlert(true);
    await session.waitFor(() => document.querySelectorAll("[data-suite-action='quarantine-restore']").length === 1, {
      message: "one item left",
    });
    const restores = (await sim.control.log()).filter((entry) => entry.path.endsWith("/restore"));
    assert.deepEqual(
      restores.map((entry) => [entry.method, entry.path, entry.body.utf8]),
      [["POST", "/v1/local-agent/quarantine/q-1001/restore", "{}"]],
    );
    await openSuitePage(session, "security/history", "Security History");
    assert.deepEqual((await historyRows(session))[0], [
      "Quarantine item restored",
      "invoice_review.scr was restored after desktop review.",
    ]);
  });

  test("an exclusion is added through its prompt, and an evaluation returns a verdict", async () => {
    const { session } = app;
    await openSuitePage(session, "security/antivirus", "Antivirus & Anti-malware");
    await session.click(`${host} [data-suite-action='antivirus-tab'][data-tab='exclusions']`);
    await session.click(`${host} [data-suite-action='antivirus-add-exclusion']`);
    assert.equal(
      await session.alertText(),
      "Enter the local file or folder path to exclude from antivirus scans on this Mac.",
    );
    await session.answerAlert(true, "  /opt/trusted-tools ");
    await waitForText(session, "Applied locally before quick and full scan walks on this Mac.");
    const states = await sim.control.state();
    assert.deepEqual(
      states.scans.exclusions.map((entry) => entry.value),
      ["/opt/trusted-tools"],
    );
    await screenshot(session, "security-antivirus-exclusions.png");

    await session.click(`${host} [data-suite-action='antivirus-tab'][data-tab='realtime']`);
    // The periodic refresh writes the agent's own line over this one soon after.
    await recordShownTexts(session, `${host} .suite-pill-row + .suite-muted + .suite-muted`);
    await session.click(`${host} [data-suite-action='anti-malware-evaluate']`);
    await waitForShownText(session, "Anti-malware evaluation created.");
    await waitForText(session, "Malicious \u2022 Trojan \u2022 ");
    await screenshot(session, "security-antivirus.png");
  });

  test("LiveUpdate reports a healthy sync, then the agent's cool-down", async () => {
    const { session } = app;
    await openSuitePage(session, "security/liveupdate", "LiveUpdate");
    await session.click(`${host} [data-suite-action='liveupdate-run']`);
    await waitForText(session, "Threat intelligence sync completed from rampart with 1436 active indicators.");
    const healthy = await session.execute(() => document.querySelector("#suite-page-host h3").textContent);
    assert.match(healthy, /Protection artifacts verified \(3 signed bundles\)\./);
    assert.match(healthy, /Threat intelligence feed healthy: Last sync ingested 1436 indicators\.$/);
    await screenshot(session, "liveupdate-healthy.png");

    await session.click(`${host} [data-suite-action='liveupdate-run']`);
    await waitForText(session, "Threat intelligence feed sync is cooling down; existing feed state was reviewed.");
    await screenshot(session, "liveupdate-rate-limited.png");
    const syncs = (await sim.control.log()).filter((entry) => entry.path.endsWith("/feed/sync"));
    assert.deepEqual(
      syncs.map((entry) => entry.body.utf8),
      ['{"force":false}', '{"force":false}'],
    );
    await openSuitePage(session, "security/history", "Security History");
    const rows = await historyRows(session);
    assert.deepEqual(
      rows.slice(0, 2).map(([title]) => title),
      ["Update status refreshed", "Update status refreshed"],
    );
    assert.match(rows[0][1], /cooling down/);
  });

  test("feedback on an ML verdict is sent from the expert Home", async () => {
    const { session } = app;
    await openSuitePage(session, "settings", "Settings");
    await session.click(`${host} [data-suite-action='settings-tab'][data-tab='general']`);
    await session.click(`${host} [data-key='expert_mode']`);
    await openSuitePage(session, "home", "Protection Center");
    const review = `${host} [data-suite-action='ml-feedback'][data-action-type='request_review'][data-feedback-token='fbk-2001-7d3a']`;
    // The confirmation is the inbox's status line, which a refresh of the inbox the page started
    // itself may replace once it answers: it is watched for from the click on, not only read after.
    await watchPage(session);
    await session.click(review);
    await waitForPageText(session, "Request review recorded and queued for analyst review.");
    await screenshot(session, "home-ml-inbox.png");
    const [feedback] = (await sim.control.state())["ml-verdicts"].feedback;
    assert.deepEqual(
      [feedback.action, feedback.feedback_token, feedback.model_family, feedback.source, feedback.reason],
      ["request_review", "fbk-2001-7d3a", "phishing", "desktop_suite", null],
    );
    assert.deepEqual(feedback.metadata, { page: "home", final_score: 95, confidence: 91 });
  });

  test("with a hostile agent no text of these pages runs as script", async () => {
    const { session } = app;
    await sim.control.hostile(true);
    const pages = [
      ["security/scans", "Scans"],
      ["security/antivirus", "Antivirus & Anti-malware"],
      ["security/quarantine", "Quarantine"],
      ["security/liveupdate", "LiveUpdate"],
      ["home", "Protection Center"],
    ];
    for (const [path, title] of pages) {
      await openSuitePage(session, path, title);
      if (path === "security/liveupdate") {
        // Synced or cooling down, the summary ends with the feed's health.
        await session.click(`${host} [data-suite-action='liveupdate-run']`);
        await session.waitFor(
          () =>
            document.querySelector("#suite-page-host .suite-cta")?.textContent === "Check now" &&
            document.querySelector("#suite-page-host h3")?.textContent.includes("Threat intelligence feed "),
          { message: "hostile LiveUpdate summary" },
        );
      }
      // Every refresh of the page has ended once no button is busy any more.
      await session.waitFor(() => document.querySelectorAll("#suite-page-host button[disabled]").length === 0, {
        message: `${title} settled`,
      });
      const found = await session.execute(hostileFindings);
      assert.deepEqual(found.bad, [], title);
      // Labels re-case the agent's words, so the markup itself is what must show as text.
      const shown = await session.execute(() =>
        document.getElementById("suite-page-host").textContent.includes("<img"),
      );
      assert.equal(shown, true, `${title} shows the hostile texts as text`);
    }
    await screenshot(session, "threat-protection-hostile.png");
    assert.equal(await session.execute(() => window.__warderlynHostile ?? null), null);
  });
});
