// The installer as the run command opens it (scripts/open.sh --installer, which scripts/run.sh runs
// once it has built), from a fresh home in a shell that names no payload source: the built bundle
// is its local payload, so nothing is downloaded, and the wizard installs it into the per-user
// target and starts it.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { builtPayload } from "./support/installer-payloads.mjs";
import {
  approveExtensions,
  cardShown,
  completeApprovalsAndWalkToFinish,
  extensionIds,
  installedProcesses,
  installedWindow,
  installerRunning,
  launches,
  nextSection,
  waitForSection,
  wizardShown,
} from "./support/installer-window.mjs";
import { limits, pollUntil } from "./support/poll.mjs";
import { launch, makeHome, repoRoot, waitForBoot } from "./support/program.mjs";
import { screenshot, screenshotDir } from "./support/screenshot.mjs";
import { captureDrawnWindow } from "./support/x11.mjs";

const program = (bundle) => path.join(bundle, "Contents", "MacOS", "warderlyn");

describe("the run command's installer", () => {
  let sim;
  let home;
  let app;
  let target;

  before(async () => {
    sim = await spawnSimulator();
    await sim.control.signIn("run@warderlyn.test");
    home = makeHome();
    target = path.join(home, "Applications", "Warderlyn.app");
    approveExtensions(home, Object.values(extensionIds));
    app = await launch(path.join(repoRoot, "scripts", "open.sh"), {
      home,
      args: ["--installer"],
      // As from a fresh shell: no payload source named, the download address left as built.
      env: { WARDERLYN_INSTALLER_PAYLOAD_URL: undefined, LOCAL_AGENT_URL: sim.agentUrl, GATEWAY_URL: sim.gatewayUrl },
    });
    await waitForBoot(app.session);
  });

  after(async () => {
    await app?.stop();
    await sim?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  test("stages the built bundle and hands over to the setup wizard", async () => {
    // Preparing ends in the wizard or on the error screen.
    const outcome = await pollUntil(
      async () => {
        const card = await cardShown(app.session);
        if (card.shown && card.title === "Could not complete installation") return { failure: card.body };
        const wizard = await wizardShown(app.session);
        return wizard.shown && wizard.title === "Preparation" && wizard.tasks[0]?.state === "done" && { wizard };
      },
      { timeout: limits.long, message: "the setup wizard or the error screen" },
    );
    assert.equal(outcome.failure, undefined);
    assert.equal(outcome.wizard.error, null);
    await screenshot(app.session, "installer-run-command-wizard.png");
  });

  test("Finish installs the built bundle into the home's Applications and starts it", async () => {
    for (const section of ["Security", "Performance", "Privacy", "Identity", "Finish"]) {
      await nextSection(app.session);
      await waitForSection(app.session, section);
    }
    await nextSection(app.session);
    await waitForSection(app.session, "Performance", (shown) => !shown.next.disabled, limits.long);
    assert.ok(readFileSync(program(target)).equals(readFileSync(program(builtPayload))), "the built program installed");
    assert.deepEqual(
      launches(home).map((started) => started.program),
      [program(target)],
    );
    await pollUntil(() => installedProcesses(target).length === 1, { message: "the installed program's process" });
  });

  test("once the approvals are marked, Finish leaves the installed program open and ends", async () => {
    await completeApprovalsAndWalkToFinish(app.session);
    await nextSection(app.session);
    await pollUntil(() => !installerRunning(home), { timeout: limits.long, message: "the installer's end" });
    const [pid] = installedProcesses(target);
    const window = await installedWindow(pid);
    mkdirSync(screenshotDir, { recursive: true });
    await captureDrawnWindow(window, path.join(screenshotDir, "installer-run-command-installed.png"));
  });
});
