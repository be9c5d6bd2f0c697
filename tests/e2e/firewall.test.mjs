// Smart Firewall and Intrusion Prevention in the real window against the simulated agent: every
// change is a read-modify-write of the agent's policy, a stale one is refused, rollbacks restore.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { httpCall } from "../agent-sim/lib/http-call.mjs";
import { clickAndWaitForText, scrollSuiteTo, sentBodies, waitForText } from "./support/elements.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { openSuitePage } from "./support/suite-pages.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

const policyPath = "/v1/local-agent/network-security/firewall/policy";
const message = "#suite-page-host .suite-page-block > p.suite-muted";

describe("Smart Firewall and Intrusion Prevention in the window", () => {
  const { sim, app } = useProgramWithAgent();
  const agentPolicy = async () => (await httpCall(sim.agentUrl, "GET", policyPath)).json;
  const versionRows = () =>
    app.session.execute(() =>
      [
        ...[...document.querySelectorAll("#suite-page-host .suite-card-list")]
          .find((card) => card.querySelector("h3")?.textContent === "Version history")
          .querySelectorAll(".suite-row-text > strong"),
      ].map((node) => node.textContent),
    );

  before(async () => {
    await signIn(app.session, "firewall@warderlyn.test");
    await openSuitePage(app.session, "security/smart-firewall", "Smart Firewall");
    await waitForText(app.session, message, "Smart Firewall refreshed. 43 blocked flow(s) in the last 7 day(s).");
  });

  test("a mode change sends the whole policy back, members the desktop does not read included", async () => {
    const read = await agentPolicy();
    await sim.control.clearLog();
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='firewall-cycle-mode']",
      message,
      "Smart Firewall moved to Lockdown mode.",
    );
    assert.deepEqual(await sentBodies(sim, "PUT", policyPath), [
      {
        base_version: read.version,
        policy: {
          ...read.policy,
          enabled: true,
          default_action: { ...read.policy.default_action, ingress: "block", egress: "block" },
        },
      },
    ]);
    assert.deepEqual((await agentPolicy()).policy.geo_fencing, read.policy.geo_fencing);
    assert.equal((await versionRows())[0], `v${read.version + 1} (current)`);
    assert.equal(
      await app.session.execute(() => document.querySelectorAll("#suite-page-host .suite-pill")[1].textContent),
      "Lockdown mode",
    );
  });

  test("a change made against a version that is no longer current is answered 409 and not saved", async () => {
    const current = await agentPolicy();
    // Another device saved in between: every read, the page's own refreshes too, sees the version
    // before it until the click has been answered.
    const scenario = await sim.control.scenario({
      server: "agent",
      method: "GET",
      path: policyPath,
      json: { ...current, version: current.version - 1 },
    });
    await sim.control.clearLog();
    try {
      await clickAndWaitForText(
        app.session,
        "[data-suite-action='firewall-toggle-rule'][data-id='fw-rule-dev-server']",
        message,
        "Smart Firewall could not save that update. Check your connection and try again.",
      );
    } finally {
      await sim.control.removeScenario(scenario.id);
    }
    const sent = await sentBodies(sim, "PUT", policyPath);
    assert.deepEqual(
      sent.map((body) => body.base_version),
      [current.version - 1],
    );
    assert.deepEqual(await agentPolicy(), current);
    const stored = await app.session.execute(() => JSON.parse(localStorage.getItem("warderlyn.desktop.suite.v3")));
    assert.notEqual(stored.activity[0].title, "Firewall rule enabled");
  });

  test("a rollback restores an older version as a new one", async () => {
    const current = await agentPolicy();
    await sim.control.clearLog();
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='firewall-rollback'][data-version='1']",
      message,
      "Restored Smart Firewall version 1.",
    );
    assert.deepEqual(await sentBodies(sim, "POST", `${policyPath}/rollback`), [
      { base_version: current.version, target_version: 1 },
    ]);
    const restored = await agentPolicy();
    assert.equal(restored.version, current.version + 1);
    assert.deepEqual(restored.policy.default_action, { ingress: "block", egress: "allow" });
    assert.equal((await versionRows())[0], `v${restored.version} (current)`);
    await scrollSuiteTo(app.session, "#suite-page-host .suite-page-head");
    await screenshot(app.session, "suite-smart-firewall.png");
    await scrollSuiteTo(app.session, "#suite-page-host .suite-page-block > .suite-card-list");
    await screenshot(app.session, "suite-smart-firewall-rules.png");
  });

  test("Intrusion Prevention acknowledges an alert at the agent", async () => {
    await openSuitePage(app.session, "security/intrusion-prevention", "Intrusion Prevention");
    await waitForText(app.session, message, "Intrusion Prevention refreshed. 1 alert(s) need review.");
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='idsips-alert-status'][data-id='ids-alert-311'][data-status='acknowledged']",
      message,
      "Acknowledged IDS/IPS alert Port scan from 203.0.113.40.",
    );
    assert.deepEqual(
      await sentBodies(sim, "POST", "/v1/local-agent/security-perimeter/ids-ips/alerts/ids-alert-311/status"),
      [{ status: "acknowledged" }],
    );
    await screenshot(app.session, "suite-intrusion-prevention.png");
  });
});
