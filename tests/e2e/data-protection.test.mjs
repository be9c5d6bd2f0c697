// Secure File Eraser, Data Loss Prevention, Safe Web and Secure Calendar in the real window
// against the simulated agent: one program for the whole file. The eraser inspects a real
// temporary tree on this machine; the simulated agent only reports an overwrite and touches
// nothing on disk.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { clickAndWaitForText, scrollSuiteTo, typeInto, waitForText } from "./support/elements.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { expectPagesShowHostileRepliesAsText, openSuitePage } from "./support/suite-pages.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import { limits } from "./support/poll.mjs";

const host = "#suite-page-host";
const statusLine = `${host} .suite-pill-row .suite-search-pill`;
const eraserRuns = "/v1/local-agent/data-hygiene/secure-file-eraser/runs";
const eraseJobs = "/v1/local-agent/data-hygiene/secure-erase/jobs";

/** The agent requests since the log was cleared, as method and path (the query left off). */
async function agentRequests(sim) {
  return (await sim.control.log())
    .filter((entry) => entry.server === "agent")
    .map((entry) => ({ method: entry.method, path: entry.path, body: entry.body, headers: entry.headers }));
}

const bodyOf = (entry) => JSON.parse(entry.body.utf8);

describe("data protection pages in the window", () => {
  const { sim, app } = useProgramWithAgent();
  const tree = mkdtempSync(path.join(tmpdir(), "warderlyn-erase-"));
  after(() => rmSync(tree, { recursive: true, force: true }));

  before(async () => {
    await signIn(app.session, "data@warderlyn.test");
    await app.session.waitFor(() => document.fonts.status === "loaded", { message: "fonts" });
  });

  const eraseButton = `${host} [data-suite-action='secure-file-eraser-run'][data-mode='erase']`;

  /** Types the targets, clears the agent's log, presses "Erase now" and accepts its confirmation. */
  async function eraseNow(lines) {
    await openSuitePage(app.session, "security/secure-file-eraser", "Secure File Eraser");
    await app.session.waitFor(
      (wanted) => document.querySelector(wanted)?.disabled === false,
      {
        message: "the eraser loaded",
      },
      eraseButton,
    );
    await typeInto(app.session, "#suite-secure-file-eraser-targets", lines.join("\n"));
    await sim.control.clearLog();
    // The button sits low on the page; the driver clicks only what it sees whole.
    await scrollSuiteTo(app.session, eraseButton);
    await app.session.click(eraseButton);
    assert.equal(
      await app.session.alertText(),
      "This will permanently overwrite and delete the selected targets on this Mac. Continue?",
    );
    await app.session.answerAlert(true);
  }

  test("an erase over a temporary tree goes from the local inspection to a signed report", async () => {
    const folder = path.join(tree, "Old Archive");
    mkdirSync(path.join(folder, "nested"), { recursive: true });
    writeFileSync(path.join(folder, "notes.txt"), Buffer.alloc(1024, 1));
    writeFileSync(path.join(folder, "nested", "photo.raw"), Buffer.alloc(4096, 2));
    symlinkSync(folder, path.join(tree, "archive-link"));
    await sim.control.jobDefault(3);
    // The folder typed again in capitals is the same target and is sent once.
    await eraseNow([folder, path.join(tree, "archive-link"), "Old Archive", folder.toUpperCase()]);
    await waitForText(
      app.session,
      statusLine,
      "Secure erase overwrote 5.0 KB across 1 target(s). 2 invalid target(s) were skipped during local inspection.",
      30000,
    );

    const requests = await agentRequests(sim);
    const created = requests.find((entry) => entry.method === "POST" && entry.path === eraserRuns);
    // Only the folder reached the agent: the link and the relative path did not.
    assert.deepEqual(
      bodyOf(created).targets.map((target) => [target.path, target.size_bytes, target.metadata.target_type]),
      [[folder, 5120, "directory"]],
    );
    assert.equal(bodyOf(created).mode, "erase");
    const polls = requests.filter((entry) => entry.method === "GET" && entry.path.startsWith(`${eraseJobs}/`));
    assert.equal(polls.length, 3);
    const results = requests.find((entry) => entry.path.endsWith("/results"));
    assert.deepEqual(
      bodyOf(results).items.map((item) => [item.status, item.erased_bytes, item.error_code]),
      [["erased", 5120, null]],
    );
    assert.ok(
      requests.some((entry) => entry.path.endsWith("/report")),
      "a report was built",
    );
    // The stand-in agent reports; the files themselves are still there.
    assert.ok(existsSync(path.join(folder, "nested", "photo.raw")));

    await app.session.waitFor(
      () => document.getElementById("suite-secure-file-eraser-report")?.value.includes('"erased_bytes": 5120'),
      { message: "the signed report's preview" },
    );
    await scrollSuiteTo(app.session, `${host} .suite-page-head`);
    await screenshot(app.session, "suite-secure-file-eraser.png");
    await app.session.execute(() => {
      const page = document.getElementById("suite-page-host");
      page.scrollTop = page.scrollHeight;
    });
    await screenshot(app.session, "suite-secure-file-eraser-report.png");
  });

  test("a job that fails half-way is reported as failed, every unconfirmed target with it", async () => {
    const targets = ["first.txt", "erase-fault.bin", "third.txt"].map((name) => path.join(tree, name));
    for (const target of targets) writeFileSync(target, Buffer.alloc(2048, 3));
    await sim.control.jobDefault(2);
    await eraseNow(targets);
    await waitForText(
      app.session,
      statusLine,
      "The secure erase job ended as failed; 3 of 3 target(s) were not erased.",
      30000,
    );
    const results = (await agentRequests(sim)).find((entry) => entry.path.endsWith("/results"));
    assert.deepEqual(
      bodyOf(results).items.map((item) => [item.status, item.erased_bytes, item.error_message]),
      [
        ["failed", 0, "The secure erase job ended as failed before this target was confirmed."],
        ["failed", 0, "Overwrite stopped: the target is held open by another process."],
        ["failed", 0, "The secure erase job ended as failed before this target was confirmed."],
      ],
    );
    await app.session.waitFor(
      () => document.getElementById("suite-page-host").textContent.includes("Failed · 3 pass(es) · trigger manual"),
      { message: "the failed run's detail" },
    );
    await screenshot(app.session, "suite-secure-file-eraser-failed.png");
  });

  test("an erase whose approval is refused with 403 waits for approval, with no job and no report", async () => {
    const image = path.join(tree, "disk.img");
    writeFileSync(image, "");
    truncateSync(image, 2 * 1024 ** 3);
    await eraseNow([image]);
    await waitForText(
      app.session,
      statusLine,
      "Run created, but execution is blocked until a security admin approves it.",
      30000,
    );
    const requests = await agentRequests(sim);
    assert.ok(requests.some((entry) => entry.path.endsWith("/approve")));
    assert.equal(requests.filter((entry) => entry.path.startsWith(eraseJobs)).length, 0);
    assert.equal(requests.filter((entry) => entry.path.endsWith("/report")).length, 0);
    assert.match(
      await app.session.execute(() => document.querySelector("#suite-page-host .suite-pill")?.textContent),
      /^1 blocked run/,
    );
  });

  test("a DLP incident is resolved from its row", async () => {
    await openSuitePage(app.session, "security/data-loss-prevention", "Data Loss Prevention");
    const resolve = `${host} [data-suite-action='dlp-incident-status'][data-id='dlp-inc-3001'][data-status='resolved']`;
    await sim.control.clearLog();
    await clickAndWaitForText(app.session, resolve, statusLine, "DLP incident moved to Resolved.");
    // Other pages' periodic refreshes may read a status of their own meanwhile.
    const sent = (await agentRequests(sim)).filter(
      (entry) => entry.method === "POST" && entry.path.startsWith("/v1/local-agent/data-protection/dlp/incidents/"),
    );
    assert.deepEqual(
      sent.map((entry) => [entry.path, bodyOf(entry)]),
      [
        [
          "/v1/local-agent/data-protection/dlp/incidents/dlp-inc-3001/status",
          { status: "resolved", note: "Resolved from the desktop DLP workspace." },
        ],
      ],
    );
    await app.session.waitFor((wanted) => document.querySelector(wanted)?.disabled === true, {}, resolve);
    assert.equal(
      await app.session.execute(() => document.querySelector("#suite-page-host .suite-three-col p").textContent),
      "1 active · 2 resolved",
    );
    await screenshot(app.session, "suite-data-loss-prevention-incidents.png");
    await scrollSuiteTo(app.session, `${host} .suite-page-head`);
    await screenshot(app.session, "suite-data-loss-prevention.png");
  });

  test("a trusted destination is removed on the device page by a bodiless POST that disables its rule", async () => {
    await openSuitePage(app.session, "security/safe-web", "Safe Web");
    await waitForText(app.session, statusLine, "Safe Web blocked 1 risky destination(s) recently.");
    await screenshot(app.session, "suite-safe-web.png");
    await app.session.click(`${host} [data-suite-action='goto'][data-page='safe-web-device']`);
    await app.session.click(`${host} [data-suite-action='device-tab'][data-tab='exclusions']`);
    const remove = `${host} [data-suite-action='remove-safe-web-exclusion'][data-id='swr-102']`;
    await sim.control.clearLog();
    await app.session.click(remove);
    await app.session.waitFor(() => document.querySelector("[data-id='swr-102']") === null, {
      message: "the destination left the list",
    });
    const disable = (await agentRequests(sim)).filter((entry) => entry.path.endsWith("/disable"));
    assert.equal(disable.length, 1);
    assert.equal(disable[0].path, "/v1/local-agent/safe-web/rules/swr-102/disable");
    assert.equal(disable[0].method, "POST");
    assert.equal(disable[0].body.length, 0);
    assert.ok(!disable[0].headers.some(([name]) => name.toLowerCase() === "content-type"));
    const state = await sim.control.state();
    assert.equal(state["safe-web"].rules.find((rule) => rule.id === "swr-102").enabled, false);
    await screenshot(app.session, "suite-safe-web-device.png");
  });

  test("tightening the calendar thresholds sends the known policy members against the version read", async () => {
    await openSuitePage(app.session, "security/secure-calendar", "Secure Calendar");
    const tighten = `${host} [data-suite-action='secure-calendar-tighten']`;
    await sim.control.clearLog();
    await app.session.click(tighten);
    await app.session.waitFor(
      () => document.getElementById("suite-page-host").textContent.includes("Warn at 40 and block at 70."),
      { message: "the tightened thresholds" },
    );
    const sent = (await agentRequests(sim)).filter((entry) => entry.method === "PUT");
    assert.equal(sent.length, 1);
    const { base_version: baseVersion, policy } = bodyOf(sent[0]);
    assert.equal(baseVersion, 3);
    assert.deepEqual(policy.thresholds, { warn: 40, block: 70 });
    assert.deepEqual(Object.keys(policy), [
      "enabled",
      "capability_id",
      "entitlement",
      "controls",
      "thresholds",
      "outcomes",
      "submission_limits",
    ]);
    await app.session.click(`${host} [data-suite-action='secure-calendar-evaluate']`);
    await app.session.waitFor(
      () => document.getElementById("suite-page-host").textContent.includes("Malicious · 100% risk"),
      { message: "the sample's verdict" },
    );
    await screenshot(app.session, "suite-secure-calendar-evaluation.png");
    await scrollSuiteTo(app.session, `${host} .suite-page-head`);
    await screenshot(app.session, "suite-secure-calendar.png");
  });

  test("agent texts on the data protection pages are shown, never run", async () => {
    await expectPagesShowHostileRepliesAsText(app.session, sim.control, [
      ["security/secure-file-eraser", "Secure File Eraser"],
      ["security/data-loss-prevention", "Data Loss Prevention"],
      ["security/safe-web", "Safe Web"],
      ["security/secure-calendar", "Secure Calendar"],
    ]);
  });
});
