// Device care in the real window against the simulated agent: a File Cleanup run from the
// recommendations to what it reclaimed, a Memory Cleaner execution followed until it ends, and a
// live battery optimization behind its confirmation.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { closeDialog } from "./support/dialogs.mjs";
import {
  clickAndWaitForText,
  recordShownTexts,
  scrollSuiteTo,
  sentBodies,
  waitForShownText,
  waitForText,
} from "./support/elements.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { expectPagesShowHostileRepliesAsText, openSuitePage } from "./support/suite-pages.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

const base = "/v1/local-agent/device-optimization";
const cleanupLine = "#suite-page-host .suite-tab-row + .suite-two-col > .suite-card:first-child > p";
const memoryLine = "#suite-page-host .suite-page-head + .suite-card > h3";
const batteryLine = "#suite-page-host .suite-pill-row .suite-search-pill";

describe("device care in the window", () => {
  const { sim, app } = useProgramWithAgent();
  const agentCalls = async (method, path) =>
    (await sim.control.log()).filter((entry) => entry.method === method && entry.path.startsWith(path));

  before(() => signIn(app.session, "care@warderlyn.test"));

  test("a File Cleanup run from the recommendations reports what it reclaimed", async () => {
    await openSuitePage(app.session, "performance/file-cleanup", "File Cleanup");
    await waitForText(app.session, cleanupLine, "4 cleanup target(s) are ready on this Mac.");
    await screenshot(app.session, "suite-file-cleanup.png");
    await sim.control.clearLog();
    await recordShownTexts(app.session, cleanupLine);
    await app.session.click("[data-suite-action='file-cleanup-run']");
    // From 1 MiB up the agent's policy wants the user's approval.
    assert.equal(await closeDialog(app.session, true), "This cleanup can remove 1.5 MB. Continue?");
    await waitForShownText(app.session, "File Cleanup reclaimed 1.5 MB on this Mac.");

    const [created] = await sentBodies(sim, "POST", `${base}/storage-cleanup/runs`);
    assert.equal(created.dry_run, false);
    assert.equal(created.candidates.length, 4);
    const polls = await agentCalls("GET", `${base}/storage-cleanup/jobs/`);
    assert.equal(polls.length, 3);
    const [reported] = (await agentCalls("POST", `${base}/storage-cleanup/runs/`)).map((entry) =>
      JSON.parse(entry.body.utf8),
    );
    assert.deepEqual(
      reported.items.map((item) => [item.status, item.reclaimed_bytes]),
      [
        ["deleted", 786432],
        ["deleted", 524288],
        ["deleted", 262144],
      ],
    );
    await app.session.waitFor(
      () => document.getElementById("suite-page-host").textContent.includes("Latest execution"),
      { message: "the run history shows the run" },
    );
    await screenshot(app.session, "suite-file-cleanup-done.png");
    await scrollSuiteTo(app.session, "#suite-page-host .suite-two-col:last-child");
    await screenshot(app.session, "suite-file-cleanup-app-caches.png");
    await app.session.click("[data-suite-action='file-cleanup-tab'][data-tab='settings']");
    await app.session.waitFor(
      () => document.getElementById("suite-page-host").textContent.includes("Live cleanup policy"),
      { message: "the Settings tab" },
    );
    await screenshot(app.session, "suite-file-cleanup-settings.png");
    await app.session.click("[data-suite-action='file-cleanup-tab'][data-tab='files']");
  });

  test("a Memory Cleaner execution is followed reply by reply until it ends", async () => {
    await openSuitePage(app.session, "performance/memory-cleaner", "Memory Cleaner");
    await waitForText(app.session, memoryLine, "Latest reclaim saved 1.5 GB on this Mac.");
    await sim.control.clearLog();
    await recordShownTexts(app.session, memoryLine);
    await app.session.click("[data-suite-action='memory-cleaner-run'][data-mode='execute']");
    await waitForShownText(app.session, "Memory Cleaner is executing 4 action(s) on this Mac.");
    await app.session.waitFor(
      () =>
        document.querySelector("[data-suite-action='memory-cleaner-run'][data-mode='execute']")?.textContent ===
        "Running...",
      { message: "the run buttons locked while the job runs" },
    );
    await screenshot(app.session, "suite-memory-cleaner-running.png");
    await waitForShownText(app.session, "Memory Cleaner reclaimed 1.06 GB on this Mac.");
    const [started] = await sentBodies(sim, "POST", `${base}/memory-cleaner/jobs`);
    assert.deepEqual(started, { mode: "execute", target_reclaim_percent: 12 });
    const polls = await agentCalls("GET", `${base}/memory-cleaner/jobs/`);
    assert.equal(polls.length, 3);
    // The end reloads the snapshot, which shows the run at the head of the recent runs.
    await waitForText(app.session, memoryLine, "Latest reclaim saved 1.06 GB on this Mac.");
    await app.session.waitFor(
      () => document.querySelector("[data-suite-action='memory-cleaner-run'][data-mode='execute']")?.disabled === false,
      { message: "the run buttons free again" },
    );
    await screenshot(app.session, "suite-memory-cleaner.png");
  });

  test("a live battery optimization runs only once the user agreed", async () => {
    await openSuitePage(app.session, "performance/battery-optimizer", "Battery Optimizer");
    await waitForText(
      app.session,
      batteryLine,
      "3 optimizer recommendation(s) are awaiting acknowledgement in the dashboard.",
    );
    await sim.control.clearLog();
    await app.session.click("[data-suite-action='battery-run-live']");
    assert.equal(await closeDialog(app.session, false), "Apply battery optimization actions on this Mac now?");
    await waitForText(app.session, batteryLine, "Battery Optimizer was cancelled before execution.");
    assert.deepEqual(await agentCalls("POST", `${base}/battery-performance-optimizer/jobs`), []);

    await recordShownTexts(app.session, batteryLine);
    await app.session.click("[data-suite-action='battery-run-live']");
    await closeDialog(app.session, true);
    await waitForShownText(app.session, "Applied 3 action(s), skipped 0, failed 0, with 14% projected savings.");
    assert.deepEqual(await sentBodies(sim, "POST", `${base}/battery-performance-optimizer/jobs`), [
      { dry_run: false, allow_process_suspension: true, report_results: true },
    ]);
    await app.session.waitFor(
      () => document.getElementById("suite-page-host").textContent.includes("Pause background sync"),
      { message: "the job's results" },
    );
    await screenshot(app.session, "suite-battery-optimizer.png");
  });

  test("the Performance hub sums up the four modules; the Startup Manager analyses", async () => {
    await openSuitePage(app.session, "performance", "Performance");
    await app.session.waitFor(
      () => document.getElementById("suite-page-host").textContent.includes("ready to reclaim."),
      { message: "the hub's cards" },
    );
    await screenshot(app.session, "suite-performance.png");
    await openSuitePage(app.session, "performance/startup", "Startup Manager");
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='startup-analyze']",
      "#suite-page-host h3",
      "Inspecting launch agents and startup apps",
    );
    await screenshot(app.session, "suite-startup-analyzing.png");
    await waitForText(app.session, "#suite-page-host .suite-table-row span", "Notion");
    await screenshot(app.session, "suite-startup-manager.png");
  });

  test("agent texts on the device-care pages are shown, never run", async () => {
    await expectPagesShowHostileRepliesAsText(app.session, sim.control, [
      ["performance/file-cleanup", "File Cleanup"],
      ["performance/memory-cleaner", "Memory Cleaner"],
      ["performance/battery-optimizer", "Battery Optimizer"],
    ]);
  });
});
