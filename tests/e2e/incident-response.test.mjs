// Ransomware Protection and the Security hub's incident response panel in the real window against
// the simulated agent: what the user typed is what is sent, a restore-protected recovery needs two
// approvers, and a playbook runs until a person approves its checkpoint.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { answerPrompt } from "./support/dialogs.mjs";
import {
  clickAndWaitForText,
  recordShownTexts,
  scrollSuiteTo,
  sentBodies,
  typeInto,
  waitForShownText,
  waitForText,
} from "./support/elements.mjs";
import { httpCall } from "../agent-sim/lib/http-call.mjs";
import { pollUntil } from "./support/poll.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { openSuitePage } from "./support/suite-pages.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

const incidentPath = "/v1/local-agent/ransomware/incidents/rw-inc-7f3a9c21";
const statusLine = "#suite-page-host .suite-pill-row .suite-search-pill";
const panelLine = "#suite-page-host .suite-incident-response .suite-inline-head p";

describe("Ransomware Protection and incident response in the window", () => {
  const { sim, app } = useProgramWithAgent();
  const incidentLoads = async () =>
    (await sim.control.log()).filter((entry) => entry.path === "/v1/local-agent/ransomware/incidents").length;
  const fieldValue = (id) => app.session.execute((wanted) => document.getElementById(wanted).value, id);

  before(async () => {
    await signIn(app.session, "responder@warderlyn.test");
    await openSuitePage(app.session, "security/ransomware-protection", "Ransomware Protection");
    await waitForText(
      app.session,
      statusLine,
      "2 active ransomware incident(s). Highest risk is Critical on Office Mac Mini.",
    );
  });

  test("typed workspace fields survive the background refresh and are what containment sends", async () => {
    const reason = "Analyst confirmed encryption on the shared volume";
    await typeInto(app.session, "#suite-ransomware-reason", reason);
    await typeInto(
      app.session,
      "#suite-ransomware-actions",
      "isolate_endpoint_network\nsnapshot_memory, isolate_endpoint_network",
    );
    // The status refresh redraws the open page every few seconds, loading the incidents again.
    const loads = await incidentLoads();
    await pollUntil(async () => (await incidentLoads()) > loads, { message: "a background refresh" });
    await app.session.waitFor(() => !document.querySelector("[data-suite-action='ransomware-contain']").disabled, {
      message: "the refresh finished",
    });
    assert.equal(await fieldValue("suite-ransomware-reason"), reason);
    await sim.control.clearLog();
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='ransomware-contain']",
      statusLine,
      "Ransomware incident rw-inc-7 was contained.",
    );
    assert.deepEqual(await sentBodies(sim, "POST", `${incidentPath}/contain`), [
      { reason, actions: ["isolate_endpoint_network", "snapshot_memory"] },
    ]);
  });

  test("a restore-protected recovery is refused before sending until two approvers are named", async () => {
    await sim.control.clearLog();
    await typeInto(app.session, "#suite-ransomware-approvers", "ops-primary");
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='ransomware-recover']",
      statusLine,
      "Restore-protected incidents require at least two approvers before recovery.",
    );
    assert.deepEqual(await sentBodies(sim, "POST", `${incidentPath}/recover`), []);

    await typeInto(app.session, "#suite-ransomware-approvers", "ops-primary, ops-secondary");
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='ransomware-recover']",
      statusLine,
      "Recovery started for ransomware incident rw-inc-7.",
    );
    assert.deepEqual(await sentBodies(sim, "POST", `${incidentPath}/recover`), [
      {
        restore_plan_id: "restore-plan-desktop-001",
        snapshot_id: "snapshot-desktop-001",
        approved_by: ["ops-primary", "ops-secondary"],
      },
    ]);
    await scrollSuiteTo(app.session, "#suite-page-host .suite-page-head");
    await screenshot(app.session, "suite-ransomware-protection.png");
    await scrollSuiteTo(app.session, "#suite-ransomware-reason");
    await screenshot(app.session, "suite-ransomware-workspace.png");
  });

  test("what was typed for one incident stays with it: Review on another starts from that incident's values", async () => {
    await typeInto(app.session, "#suite-ransomware-snapshot", "snapshot-of-the-office-mini");
    await app.session.click("[data-suite-action='ransomware-select-incident'][data-id='rw-inc-2b8e4410']");
    await app.session.waitFor(
      () => document.querySelector("[data-suite-action='ransomware-select-incident'][data-id='rw-inc-7f3a9c21']"),
      { message: "the other incident selected" },
    );
    assert.equal(await fieldValue("suite-ransomware-snapshot"), "snapshot-desktop-001");
    await sim.control.clearLog();
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='ransomware-recover']",
      statusLine,
      "Recovery started for ransomware incident rw-inc-2.",
    );
    assert.deepEqual(
      (await sentBodies(sim, "POST", "/v1/local-agent/ransomware/incidents/rw-inc-2b8e4410/recover")).map(
        (body) => body.snapshot_id,
      ),
      ["snapshot-desktop-001"],
    );
  });

  test("a playbook run waits on its checkpoint until the user approves it with a note", async () => {
    await openSuitePage(app.session, "security", "Security");
    await waitForText(app.session, panelLine, "Incident response is waiting on 1 manual checkpoint(s).");
    await sim.control.clearLog();
    await clickAndWaitForText(
      app.session,
      "[data-suite-action='incident-response-run'][data-id='ti-inc-4410'][data-dryrun='false']",
      panelLine,
      "Incident response playbook launched.",
    );
    const [launch] = await sentBodies(sim, "POST", "/v1/local-agent/incident-response/executions");
    assert.match(launch.idempotency_key, /^desktop:incident-response:[0-9a-f-]{36}$/);
    assert.deepEqual(
      { ...launch, idempotency_key: undefined, context: { ...launch.context, region: typeof launch.context.region } },
      {
        incident_id: "ti-inc-4410",
        priority: "high",
        dry_run: false,
        idempotency_key: undefined,
        trigger_source: "threat_incident",
        trigger_ref: "desktop-suite-security",
        context: {
          source_surface: "desktop_suite",
          app_variant: "desktop",
          app_version: "0.1.0",
          region: "string",
          account_email: "responder@warderlyn.test",
        },
      },
    );

    await recordShownTexts(app.session, panelLine);
    await app.session.click("[data-suite-action='incident-response-resolve'][data-decision='approve']");
    assert.equal(
      await answerPrompt(app.session, "Sessions revoked after a call with the user"),
      "Add a note for Revoke Active Sessions.",
    );
    await waitForShownText(app.session, "Incident response action Revoke Active Sessions marked Approve.");
    const [resolved] = await sentBodies(
      sim,
      "POST",
      "/v1/local-agent/incident-response/executions/exec-0003/actions/exec-0003-ar-2/resolve",
    );
    assert.deepEqual(resolved, {
      decision: "approve",
      note: "Sessions revoked after a call with the user",
      metadata: { source_surface: "desktop_suite", app_variant: "desktop", app_version: "0.1.0" },
    });
    const execution = await httpCall(sim.agentUrl, "GET", "/v1/local-agent/incident-response/executions/exec-0003");
    assert.equal(execution.json.execution.status, "completed");
    // The page's next refresh may select the older waiting execution again; the run stays listed.
    await app.session.waitFor(
      () =>
        /Credential stuffing response\s*High priority · live run/.test(
          document.querySelector(".suite-incident-response").textContent,
        ),
      { message: "the completed run listed" },
    );
    await scrollSuiteTo(app.session, ".suite-incident-response");
    await screenshot(app.session, "suite-incident-response.png");
    await app.session.execute(() => {
      const host = document.getElementById("suite-page-host");
      host.scrollTop = host.scrollHeight;
    });
    await screenshot(app.session, "suite-incident-response-execution.png");
  });
});
