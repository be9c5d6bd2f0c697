// Wi-Fi Security and Vulnerability Management in the real window against the simulated agent: a
// trust change goes out as the whole policy with its trusted list normalised, and a finding's
// history loads when it is inspected.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { httpCall } from "../agent-sim/lib/http-call.mjs";
import { clickAndWaitForText, scrollSuiteTo, sentBodies, waitForText } from "./support/elements.mjs";
import { hostileFindings } from "./support/hostile-suite-state.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { openSuitePage } from "./support/suite-pages.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

const policyPath = "/v1/local-agent/network-security/wifi-security/policy";
const statusLine = "#suite-page-host .suite-pill-row .suite-search-pill";

describe("Wi-Fi Security and Vulnerability Management in the window", () => {
  const { sim, app } = useProgramWithAgent();
  const group = (title) =>
    app.session.execute(
      (wanted) =>
        [
          ...[...document.querySelectorAll("#suite-page-host .suite-card-list")]
            .find((card) => card.querySelector("h3")?.textContent === wanted)
            .querySelectorAll(".suite-row-text > strong"),
        ].map((node) => node.textContent),
      title,
    );

  before(() => signIn(app.session, "roaming@warderlyn.test"));

  test("trusting a network sends the policy as read, its trusted list normalised, and regroups it", async () => {
    await openSuitePage(app.session, "security/wifi-security", "Wi-Fi Security");
    await waitForText(app.session, statusLine, "High risk on Airport Free WiFi.");
    assert.deepEqual(await group("Recent networks"), ["Cafe Lumen", "Unknown network"]);
    const read = (await httpCall(sim.agentUrl, "GET", policyPath)).json;
    await sim.control.clearLog();
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='wifi-set-trust'][data-ssid='Cafe Lumen'][data-trust='trusted']",
      statusLine,
      "Cafe Lumen marked as Trusted.",
    );
    assert.deepEqual(await sentBodies(sim, "PUT", policyPath), [
      {
        base_version: read.version,
        policy: {
          ...read.policy,
          trusted_networks: [
            { ssid: "Cafe Lumen", trust_state: "trusted", notes: null },
            { ssid: "Home Fiber", trust_state: "trusted", notes: "Primary home network" },
            { ssid: "Office-5G", trust_state: "trusted", notes: null },
          ],
        },
      },
    ]);
    assert.deepEqual(await group("Trusted networks"), ["Cafe Lumen", "Home Fiber", "Office-5G"]);
    assert.deepEqual(await group("Recent networks"), ["Unknown network"]);
    await screenshot(app.session, "suite-wifi-security.png");
    await scrollSuiteTo(app.session, "#suite-page-host .suite-three-col:last-child");
    await screenshot(app.session, "suite-wifi-networks.png");
  });

  test("inspecting a finding loads its status history", async () => {
    await openSuitePage(app.session, "security/vulnerability-management", "Vulnerability Management");
    await waitForText(
      app.session,
      statusLine,
      "Vulnerability backlog has 1 overdue finding(s) and 1 critical still open.",
    );
    await app.session.click("[data-suite-action='vulnerability-select-finding'][data-id='vuln-ssh-weak-kex']");
    await app.session.waitFor(
      () => document.getElementById("suite-page-host").textContent.includes("Resolved -> Reopened"),
      {
        message: "the history of the selected finding",
      },
    );
    // Every load of the page brings the first finding's history along, and the periodic refresh
    // may load it again at any moment: the selection adds its own finding's history once.
    const histories = (await sim.control.log())
      .filter((entry) => entry.path.endsWith("/history"))
      .map((entry) => [entry.path.split("/").at(-2), entry.query]);
    assert.deepEqual(histories[0], ["vuln-openssl-3021", "limit=20"]);
    assert.deepEqual(
      histories.filter(([id]) => id !== "vuln-openssl-3021"),
      [["vuln-ssh-weak-kex", "limit=20"]],
    );
    assert.ok(histories.every(([, query]) => query === "limit=20"));
    await screenshot(app.session, "suite-vulnerability-management.png");
    await scrollSuiteTo(app.session, "#suite-page-host .suite-two-col:last-child");
    await screenshot(app.session, "suite-vulnerability-history.png");
  });

  // The incident response panel is left to the unit tests: marked ids name no execution the agent
  // knows, so its detail, and with it the panel's load, fails as it should.
  test("agent texts on the network and threat pages are shown, never run", async () => {
    await sim.control.hostile(true);
    try {
      for (const [path, title, loaded] of [
        ["security/wifi-security", "Wi-Fi Security", ".suite-pill.on"],
        ["security/vulnerability-management", "Vulnerability Management", ".suite-pill.on"],
        ["security/smart-firewall", "Smart Firewall", "[data-suite-action='firewall-toggle-rule']"],
        ["security/intrusion-prevention", "Intrusion Prevention", "[data-suite-action='idsips-rollback']"],
        ["security/ransomware-protection", "Ransomware Protection", "#suite-ransomware-reason"],
      ]) {
        await openSuitePage(app.session, path, title);
        await app.session.waitFor(
          (wanted) =>
            document.querySelector(wanted) !== null &&
            document.getElementById("suite-page-host").textContent.includes("window.__warderlynHostile"),
          { message: `${title} loaded from the hostile agent` },
          loaded,
        );
        const found = await app.session.execute(hostileFindings);
        assert.deepEqual(found, { bad: [], marked: true }, title);
      }
      assert.equal(await app.session.execute(() => window.__warderlynHostile ?? null), null);
    } finally {
      await sim.control.hostile(false);
    }
  });
});
