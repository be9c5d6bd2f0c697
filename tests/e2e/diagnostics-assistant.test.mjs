// Diagnostics with the support case, and the assistant lane of the expert Home, in the real window
// against the simulated agent: a run with the agent answering and one it cannot reach, a case
// opened for the run, a first prompt that creates the session, and a granted and a vanished
// approval.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { scrollSuiteTo, sentBodies, typeInto, waitForText } from "./support/elements.mjs";
import { pollUntil } from "./support/poll.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { openSuitePage, waitForPageText, watchPage } from "./support/suite-pages.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

const host = "#suite-page-host";
const diagnostics = "/v1/local-agent/device-diagnostics";
const assistant = "/v1/local-agent/assistant";
const email = "support@warderlyn.test";

const rowTitles = (session) =>
  session.execute(() =>
    [...document.querySelectorAll("#suite-page-host .suite-card-list .suite-row-text > strong")].map(
      (node) => node.textContent,
    ),
  );

const rowLines = (session) =>
  session.execute(() =>
    [...document.querySelectorAll("#suite-page-host .suite-card-list .suite-row-text > p")].map(
      (node) => node.textContent,
    ),
  );

const sendButton = (session) =>
  session.execute(() => {
    const button = document.querySelector("#suite-page-host [data-suite-action='diagnostics-send']");
    return [button.textContent, button.disabled];
  });

describe("diagnostics and the assistant lane in the window", () => {
  const { sim, app } = useProgramWithAgent();

  before(() => signIn(app.session, email));

  test("a run with the agent up gives a scored report, and its reference opens a support case", async () => {
    const { session } = app;
    await openSuitePage(session, "settings/diagnostics", "Diagnostics");
    await session.click(`${host} [data-suite-action='diagnostics-run']`);
    await session.waitFor(
      () =>
        /^Diagnostics \w+ at \d+\/100\. \d+ finding\(s\) recorded\.$/.test(
          document.querySelectorAll("#suite-page-host .suite-row-text p")[1]?.textContent ?? "",
        ),
      { message: "the backend report's summary" },
    );
    const [run] = await sentBodies(sim, "POST", `${diagnostics}/runs`);
    const stored = await session.execute(() =>
      window.localStorage.getItem("warderlyn.desktop.deviceDiagnostics.deviceId"),
    );
    assert.match(run.device_id, /^desktop-endpoint-/);
    assert.equal(run.device_id, stored);
    assert.deepEqual(
      run.checks.map((check) => check.check_id),
      [
        "route.connection",
        "gateway.reachability",
        "platform.control_plane",
        "security.killswitch",
        "security.dns",
        "sync.backend_state",
      ],
    );
    assert.deepEqual([run.platform, run.context.surface, run.context.gateway_online], ["linux", "desktop_suite", true]);
    assert.deepEqual((await rowTitles(session)).slice(0, 4), ["Last run", "Summary", "Reference", "Support handoff"]);
    assert.ok((await rowLines(session)).includes("Backend policy: baseline-2026.03 • 16 checks max"));
    assert.deepEqual(await sendButton(session), ["Open support case", false]);
    await screenshot(session, "diagnostics-report.png");

    const reference = (await sim.control.state()).diagnostics.runs.at(-1).id;
    await session.click(`${host} [data-suite-action='diagnostics-send']`);
    await session.waitFor(
      () => /case WRD-\d{4}-0001 open/.test(document.getElementById("suite-page-host").textContent),
      { message: "the opened support case" },
    );
    const [opened] = await sentBodies(sim, "POST", `${diagnostics}/runs/${reference}/support-case`);
    assert.deepEqual(
      [opened.idempotency_key, opened.contact_email, opened.page],
      [`desktop.support-case.${reference}`, email, "diagnostics"],
    );
    await screenshot(session, "diagnostics-support-case.png");
  });

  test("with the agent unreachable the run keeps the local checks and closes the hand-off", async () => {
    const { session } = app;
    const closed = await sim.control.scenario({ server: "agent", path: `${diagnostics}/policy`, close: true });
    try {
      await openSuitePage(session, "settings/diagnostics", "Diagnostics");
      await watchPage(session);
      await session.click(`${host} [data-suite-action='diagnostics-run']`);
      await waitForPageText(session, "Backend diagnostics error: local-agent unavailable");
      await waitForText(session, `${host} [data-suite-action='diagnostics-run']`, "Run diagnostics");
      const [, summary] = await rowLines(session);
      assert.match(summary, / Backend diagnostics submission failed, but local runtime checks were captured\.$/);
      const titles = await rowTitles(session);
      assert.ok(!titles.includes("Reference"), titles.join(", "));
      assert.deepEqual(await sendButton(session), ["Run diagnostics first", true]);
      // The case opened before stays open: a run does not reset it.
      assert.ok((await rowLines(session)).some((line) => /^case WRD-\d{4}-0001 open$/.test(line)));
      await screenshot(session, "diagnostics-agent-down.png");
    } finally {
      await sim.control.removeScenario(closed.id);
    }
  });

  test("on the expert Home a first prompt starts a session; a decision is granted, a vanished one reported", async () => {
    const { session } = app;
    await openSuitePage(session, "settings", "Settings");
    await session.click(`${host} [data-suite-action='settings-tab'][data-tab='general']`);
    await session.click(`${host} [data-key='expert_mode']`);
    // Without the agent's control room the lane shows the one it derives itself.
    const noRoom = await sim.control.scenario({
      server: "agent",
      path: `${assistant}/control-room`,
      status: 503,
      error: { code: "unavailable", message: "control room offline" },
    });
    await openSuitePage(session, "home", "Protection Center");
    const send = `${host} [data-suite-action='assistant-send']`;
    await waitForText(session, send, "Start protection lane");
    await waitForText(session, `${host} .mesh-command h4`, "This Mac is covered, but the mesh is under pressure");
    assert.deepEqual(
      await session.execute(() =>
        [...document.querySelectorAll("#suite-page-host .mesh-band-card strong")].map((node) => node.textContent),
      ),
      ["guided review", "0/1", "--", "0/0"],
    );
    await scrollSuiteTo(session, `${host} .mesh-command`);
    await screenshot(session, "assistant-lane-empty.png");
    await sim.control.removeScenario(noRoom.id);

    const prompt = "Explain the route drift notice";
    await typeInto(session, "#suite-assistant-prompt", prompt);
    // A refresh of the lane redraws the panel: the draft stays.
    await session.click(`${host} [data-suite-action='assistant-refresh']`);
    await waitForText(session, `${host} [data-suite-action='assistant-refresh']`, "Refresh lane");
    assert.equal(await session.execute(() => document.getElementById("suite-assistant-prompt").value), prompt);

    await watchPage(session);
    await session.click(send);
    await waitForPageText(session, "Assistant lane updated for this Mac.");
    await waitForText(session, send, "Send to current lane");
    assert.deepEqual(await sentBodies(sim, "POST", `${assistant}/sessions`), [
      { title: "Desktop protection lane", surface: "desktop_suite", opening_message: prompt },
    ]);
    assert.equal(await session.execute(() => document.getElementById("suite-assistant-prompt").value), "");
    await session.waitFor(
      () => document.querySelectorAll("#suite-page-host [data-suite-action='assistant-approval']").length === 2,
      { message: "the staged approval's buttons" },
    );
    await scrollSuiteTo(session, `${host} .suite-assistant-lane .suite-two-col`);
    await screenshot(session, "assistant-lane-session.png");

    const [staged] = (await sim.control.state()).assistant.sessions[0].approvals;
    await watchPage(session);
    await session.click(
      `${host} [data-suite-action='assistant-approval'][data-approval-id='${staged.id}'][data-decision='approved']`,
    );
    await waitForPageText(session, "Assistant approval granted. Execution receipts will continue to update.");
    assert.deepEqual(await sentBodies(sim, "POST", `${assistant}/approvals/${staged.id}/decision`), [
      { decision: "approved", reason: "desktop_suite_approved" },
    ]);
    await waitForPageText(session, "secure_dns.set_enforcement • network • completed");
    await scrollSuiteTo(session, `${host} .suite-assistant-lane .suite-two-col`);
    await screenshot(session, "assistant-approval-granted.png");

    // A second prompt stages another approval, which the agent then no longer has.
    await session.click(`${host} [data-suite-action='assistant-fill-brief']`);
    // The granted decision refreshes the lane, which holds the send button until it is done.
    await session.click(send);
    // The lane's sentence of the first send may still be on the page: wait for the new approval.
    const approvals = async () => (await sim.control.state()).assistant.sessions[0].approvals;
    await pollUntil(async () => (await approvals()).length === 2, {
      interval: 200,
      message: "the second staged approval",
    });
    const [next] = await approvals();
    const approve = `${host} [data-suite-action='assistant-approval'][data-approval-id='${next.id}'][data-decision='approved']`;
    await session.waitFor(
      (wanted) => document.querySelector(wanted)?.disabled === false,
      {
        message: "the second approval's button",
      },
      approve,
    );
    assert.deepEqual(await sentBodies(sim, "POST", `${assistant}/sessions/${next.session_id}/messages`), [
      {
        content:
          "Brief the current desktop protection posture, explain any pending approvals, and recommend the next three actions.",
        surface: "desktop_suite",
      },
    ]);
    const withdrawn = await sim.control.scenario({
      server: "agent",
      method: "POST",
      path: `${assistant}/approvals/${next.id}/decision`,
      status: 404,
      error: { code: "approval_not_found", message: `no assistant approval ${next.id}` },
    });
    try {
      await watchPage(session);
      await session.click(approve);
      await waitForPageText(session, "The selected approval is no longer available.");
      await waitForText(session, `${host} [data-suite-action='assistant-refresh']`, "Refresh lane");
      await scrollSuiteTo(session, `${host} .suite-assistant-lane .suite-inline-head`);
      await screenshot(session, "assistant-approval-gone.png");
    } finally {
      await sim.control.removeScenario(withdrawn.id);
    }
  });
});
