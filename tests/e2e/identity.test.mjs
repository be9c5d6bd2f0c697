// The Identity hub and Dark Web Monitoring in the real window against the simulated agent: a
// rotation prompt acknowledged and completed, a watch target added (only its mask kept), a scan
// and its alert resolved, hostile agent and stored texts, and screenshots.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { HOSTILE_MARKUP, hostileText } from "../agent-sim/lib/hostile.mjs";
import { answerPrompt } from "./support/dialogs.mjs";
import { hostileFindings, suiteStateKey } from "./support/hostile-suite-state.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import { click, openSuitePage, restartWithSuiteState, waitForPageText } from "./support/suite-pages.mjs";

const breachPath = "/v1/local-agent/identity-risk/breach-protection";
const phone = "+1 (415) 555-0134";

describe("Identity in the window", () => {
  const { sim, app } = useProgramWithAgent();

  test("a rotation prompt acknowledged, then marked rotated, resolves its finding", async () => {
    const { session } = app;
    await signIn(session, "identity@warderlyn.test");
    await openSuitePage(session, "identity", "Identity");
    await waitForPageText(session, "finance@example.com has a pending rotation prompt.");
    await screenshot(session, "suite-identity.png");
    await sim.control.clearLog();

    await click(session, "[data-suite-action='breach-prompt-action'][data-action-type='acknowledge']");
    await waitForPageText(session, "Credential rotation prompt acknowledged.");
    assert.equal(
      await session.execute(() => document.querySelector("[data-action-type='acknowledge']") === null),
      true,
      "an acknowledged prompt offers no Acknowledge",
    );
    await click(session, "[data-suite-action='breach-prompt-action'][data-action-type='complete']");
    await waitForPageText(session, "Credential marked as rotated.");

    const actions = (await sim.control.log()).filter((entry) => entry.method === "POST");
    assert.deepEqual(
      actions.map((entry) => [entry.path, entry.body.utf8]),
      [
        [`${breachPath}/rotation-prompts/rp-payroll/action`, '{"action":"acknowledge"}'],
        [`${breachPath}/rotation-prompts/rp-payroll/action`, '{"action":"complete"}'],
      ],
    );
    const lists = (await sim.control.log()).filter(
      (entry) => entry.method === "GET" && entry.path.startsWith(breachPath),
    );
    assert.ok(lists.length >= 4 && lists.every((entry) => entry.query === "status=all&limit=40"));
    // The completed prompt's finding is resolved: the next prompt is the streaming account's.
    assert.equal(
      await session.execute(() => document.querySelector("[data-action-type='complete']")?.dataset.promptId),
      "rp-streaming",
    );
    const states = await sim.control.state();
    assert.equal(states.identity.findings.find((finding) => finding.id === "bf-open-1").status, "resolved");
  });

  test("a watch target added and scanned; its alert resolved; only the mask is stored", async () => {
    const { session } = app;
    await openSuitePage(session, "identity/dark-web-monitoring", "Dark Web Monitoring");
    await click(session, "[data-suite-action='dark-web-add-target']");
    assert.equal(await answerPrompt(session, phone), "Add an email, domain, username, or phone to monitor.");
    await waitForPageText(session, "\u2022\u2022\u2022 \u2022\u2022 34");
    await click(session, "#suite-page-host .suite-page-head [data-suite-action='dark-web-run-scan']");
    await waitForPageText(session, "Identity handle surfaced in a reseller listing.");
    await screenshot(session, "suite-dark-web-monitoring.png");
    await click(session, "[data-suite-action='dark-web-set-alert-status'][data-status='resolved']");
    await waitForPageText(session, "Dark Web Monitoring is tracking 1 active identity target(s).");
    const stored = await session.execute((key) => JSON.parse(window.localStorage.getItem(key)), suiteStateKey);
    assert.deepEqual(
      stored.darkWebWatchTargets.map((target) => [target.monitorType, target.maskedValue, target.active]),
      [["phone", "\u2022\u2022\u2022 \u2022\u2022 34", true]],
    );
    assert.equal(stored.darkWebAlerts[0].status, "resolved");
    // The number itself, in any spelling (times and ids stored beside it may hold "555" by chance).
    const storedText = JSON.stringify(stored);
    for (const spelling of [phone, "555-0134", "4155550134", "5550134"])
      assert.equal(storedText.includes(spelling), false, spelling);
  });

  test("hostile agent and stored texts stay text on both pages", async () => {
    await sim.control.hostile(true);
    const stored = await app.session.execute((key) => JSON.parse(window.localStorage.getItem(key)), suiteStateKey);
    await restartWithSuiteState(app, sim, {
      ...stored,
      darkWebWatchTargets: [
        {
          id: hostileText("t"),
          monitorType: "email",
          maskedValue: hostileText("mask"),
          sourceLabel: hostileText("src"),
          active: true,
          updatedAt: hostileText("now"),
        },
      ],
      darkWebAlerts: [
        {
          id: hostileText("a"),
          watchTargetId: hostileText("t"),
          status: "open",
          severity: "critical",
          riskScore: hostileText("9"),
          summary: hostileText("sum"),
          source: hostileText("s"),
          occurredAt: hostileText("o"),
        },
      ],
    });
    const { session } = app;
    for (const [address, title] of [
      ["identity", "Identity"],
      ["identity/dark-web-monitoring", "Dark Web Monitoring"],
    ]) {
      await openSuitePage(session, address, title);
      await waitForPageText(session, HOSTILE_MARKUP);
      assert.deepEqual((await session.execute(hostileFindings)).bad, [], title);
    }
    // The agent's findings too, once they have loaded (their marked statuses match no rank, so
    // the riskiest comes first).
    await openSuitePage(session, "identity", "Identity");
    await waitForPageText(session, `found in a combo list${HOSTILE_MARKUP}`);
    assert.deepEqual((await session.execute(hostileFindings)).bad, []);
    assert.equal(await session.execute(() => window.__warderlynHostile ?? null), null);
    await sim.control.hostile(false);
  });
});
