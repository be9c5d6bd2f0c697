// The whole installer road in the real window over a temporary home and the tool stand-ins,
// against the simulated agent: a local payload staged, walked through the setup wizard, installed,
// the installed program started and the installer gone, and the module choice read by the
// installed program itself: once, so the user's later changes in it stand, and at once when a
// Finish runs while it runs; and an installed 1.0.0 updated to 2.0.0 by Finish.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { makeBundle } from "./support/installer-payloads.mjs";
import {
  approveExtensions,
  completeApprovalsAndWalkToFinish,
  extensionIds,
  installedProcesses,
  installerRunning,
  launches,
  nextSection,
  pressTask,
  waitForSection,
} from "./support/installer-window.mjs";
import { limits, pollUntil } from "./support/poll.mjs";
import { launch, makeHome, waitForBoot } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";

const preferencesKey = "warderlyn.desktop.preferences.v2";

const profileFile = (home) =>
  path.join(home, "Library", "Application Support", "com.warderlyn.desktop", "setup-profile.json");

/** The installed program under the driver, booted and past the gate its agent session opens. */
async function startInstalled(sim, home, target) {
  const installed = await launch(path.join(target, "Contents", "MacOS", "warderlyn"), {
    home,
    env: { LOCAL_AGENT_URL: sim.agentUrl, GATEWAY_URL: sim.gatewayUrl },
  });
  await waitForBoot(installed.session);
  await installed.session.waitFor(() => document.getElementById("auth-gate").hidden, {
    message: "gate opened by the session",
  });
  return installed;
}

/**
 * The module settings the program stored and shows, those the agent's status does not decide
 * (traffic lock and DNS protection follow it once it answers).
 */
function moduleSettings(session) {
  return session.execute((key) => {
    const stored = JSON.parse(localStorage.getItem(key));
    return {
      modules: stored.businessModules,
      filter: stored.netrampartMode,
      relay: stored.secureCore,
      reroute: stored.autoReroute,
      rerouteShown: document.getElementById("auto-reroute").checked,
    };
  }, preferencesKey);
}

/** Turns the hardened relay on or off on its card in the sidebar, as a user does. */
async function turnRelay(session, on) {
  const cardOpen = () =>
    !document.getElementById("feature-card").hidden &&
    document.querySelector(".feature-btn.active")?.dataset.feature === "secure-core";
  if (!(await session.execute(cardOpen))) await session.click(".feature-btn[data-feature='secure-core']");
  await session.waitFor(cardOpen, { message: "the relay's card" });
  await session.click(`#feature-card [data-value='${on ? "on" : "off"}']`);
  await pollUntil(async () => (await moduleSettings(session)).relay === on, {
    message: `the relay turned ${on ? "on" : "off"} and stored`,
  });
}

// What the wizard's choice of Secure Routing Core, Privacy Guard and Identity Monitor sets.
const firstChoice = {
  modules: ["vpn_core", "privacy_guard", "identity_monitor"],
  filter: "off",
  relay: true,
  reroute: false,
  rerouteShown: false,
};

const bundleVersion = (bundle) =>
  readFileSync(path.join(bundle, "Contents", "Info.plist"), "utf8").match(
    /<key>CFBundleShortVersionString<\/key>\s*<string>([^<]*)/,
  )?.[1];

/** An installer over `home` with a local payload, talking to the simulator. */
async function startInstaller(sim, home, payload) {
  const app = await launch("installer", {
    home,
    env: {
      WARDERLYN_INSTALLER_PAYLOAD_APP_PATH: payload,
      WARDERLYN_INSTALLER_PAYLOAD_URL: "",
      LOCAL_AGENT_URL: sim.agentUrl,
      GATEWAY_URL: sim.gatewayUrl,
    },
  });
  await waitForBoot(app.session);
  return app;
}

const next = nextSection;

describe("installing a local payload through the setup wizard", () => {
  let sim;
  let home;
  let work;
  let app;
  let installed;
  let target;
  let finished;

  before(async () => {
    sim = await spawnSimulator();
    await sim.control.signIn("setup@warderlyn.test");
    work = mkdtempSync(path.join(tmpdir(), "warderlyn-setup-"));
    home = makeHome();
    target = path.join(home, "Applications", "Warderlyn.app");
    approveExtensions(home, Object.values(extensionIds));
    app = await startInstaller(sim, home, makeBundle(path.join(work, "Warderlyn.app"), { version: "1.2.0" }));
  });

  after(async () => {
    await installed?.stop();
    await finished?.stop();
    await app?.stop();
    await sim?.stop();
    rmSync(work, { recursive: true, force: true });
    rmSync(home, { recursive: true, force: true });
  });

  test("before installation the staged parts are queued and the two approvals wait for it", async () => {
    const shown = await waitForSection(app.session, "Preparation", (wizard) =>
      wizard.status.startsWith("Prepared macOS components were verified."),
    );
    assert.deepEqual(shown.tasks, [
      { title: "Run environment checks", state: "done", controls: ["Run Checks", "Detected"] },
    ]);
    assert.equal(shown.progress, "4 / 5 setup sections done");
    assert.deepEqual(shown.steps, ["Active", "Done", "Done", "Done", "Pending", "Pending"]);
    await screenshot(app.session, "installer-wizard-preparation.png");

    await next(app.session);
    const security = await waitForSection(app.session, "Security");
    assert.deepEqual(
      security.tasks.map((task) => task.controls),
      [["Queued"], ["Queued"]],
    );
    await next(app.session);
    const performance = await waitForSection(app.session, "Performance");
    assert.deepEqual(performance.tasks[0].controls, ["After Install"]);
    await screenshot(app.session, "installer-wizard-before-install.png");
  });

  test("the module choice is made on Identity and summed up on Finish", async () => {
    await next(app.session);
    await waitForSection(app.session, "Privacy");
    await next(app.session);
    const identity = await waitForSection(app.session, "Identity");
    assert.deepEqual(
      identity.modules.find((module) => module.id === "vpn_core"),
      {
        id: "vpn_core",
        checked: true,
        disabled: true,
      },
    );
    for (const id of ["threat_rampart", "performance_optimizer"]) {
      await app.session.click(`[data-installer-module-id="${id}"]`);
    }
    await waitForSection(app.session, "Identity", (shown) =>
      shown.modules.every(
        (module) => module.checked === ["vpn_core", "privacy_guard", "identity_monitor"].includes(module.id),
      ),
    );
    await screenshot(app.session, "installer-wizard-identity.png");
    await next(app.session);
    const finish = await waitForSection(app.session, "Finish");
    assert.deepEqual(finish.summary.slice(0, 3), [
      "Ready to install Warderlyn",
      "3 modules selected: Secure Routing Core, Privacy Guard, Identity Monitor.",
      "Finishing setup installs Warderlyn, verifies macOS approvals, and then opens the desktop app.",
    ]);
    assert.equal(finish.next.label, "Finish Setup");
    await screenshot(app.session, "installer-wizard-finish.png");
  });

  test("Finish installs and starts the app, then sends the user back to the open approvals", async () => {
    await next(app.session);
    const back = await waitForSection(app.session, "Performance", (shown) => !shown.next.disabled, 60000);
    assert.equal(back.status, "Review Full Disk Access in System Settings.");
    assert.deepEqual(back.tasks[0].controls, ["Review Access", "Mark Complete"]);
    assert.equal(bundleVersion(target), "1.2.0");
    const started = await pollUntil(() => installedProcesses(target).length > 0 && installedProcesses(target), {
      message: "the installed program's process",
    });
    assert.equal(started.length, 1);
    await screenshot(app.session, "installer-wizard-after-install.png");
  });

  test("the started program holds that choice, and the user changes a setting in it", async () => {
    // The program `open` started cannot be driven: the same installed program takes its place.
    for (const pid of installedProcesses(target)) process.kill(pid, "SIGKILL");
    await pollUntil(() => installedProcesses(target).length === 0, { message: "the program's end" });
    installed = await startInstalled(sim, home, target);
    assert.deepEqual(await moduleSettings(installed.session), firstChoice);
    // Taken by its first start, so the user's later changes stand at the next one.
    assert.equal(existsSync(profileFile(home)), false);
    await turnRelay(installed.session, false);
  });

  test("a second Finish opens the app already running, and the installer ends", async () => {
    const finish = await completeApprovalsAndWalkToFinish(app.session);
    assert.equal(finish.summary[0], "Ready to open Warderlyn");
    await next(app.session);
    await pollUntil(() => !installerRunning(home), { timeout: limits.long, message: "the installer's end" });
    // As on macOS, opening the running app again only brings it forward.
    assert.equal(launches(home).length, 1);
    assert.equal(installedProcesses(target).length, 1);
  });

  test("restarted, the program keeps the user's change over the choice made before it", async () => {
    await installed.stop();
    installed = await startInstalled(sim, home, target);
    assert.deepEqual(await moduleSettings(installed.session), { ...firstChoice, relay: false });
    assert.equal(existsSync(profileFile(home)), false);
    await screenshot(installed.session, "installer-installed-app.png");
  });

  test("a Finish while the program runs hands it the new choice at once, and later changes stand", async () => {
    // Stopped at the end: stopping a program ends every one of ours over its home.
    finished = app;
    // With nothing new to install, Finish leaves the running program in place.
    app = await startInstaller(sim, home, undefined);
    await waitForSection(app.session, "Preparation", (shown) => shown.tasks[0]?.state === "done");
    await next(app.session);
    await waitForSection(app.session, "Security");
    await next(app.session);
    await waitForSection(app.session, "Performance");
    await pressTask(app.session, "Review Full Disk Access", "Mark Complete");
    await waitForSection(app.session, "Performance", (shown) => shown.tasks[0].controls.includes("Completed"));
    await next(app.session);
    await waitForSection(app.session, "Privacy");
    await pressTask(app.session, "Review certificate trust", "Mark Complete");
    await waitForSection(app.session, "Privacy", (shown) => shown.tasks[0].controls.includes("Completed"));
    await next(app.session);
    // The wizard starts from the modules the program holds; the user adds the optimizer.
    await waitForSection(app.session, "Identity", (shown) =>
      shown.modules.every((module) => module.checked === firstChoice.modules.includes(module.id)),
    );
    await app.session.click('[data-installer-module-id="performance_optimizer"]');
    await waitForSection(
      app.session,
      "Identity",
      (shown) => shown.modules.find((module) => module.id === "performance_optimizer").checked,
    );
    await next(app.session);
    await waitForSection(app.session, "Finish");
    await next(app.session);
    await pollUntil(() => !installerRunning(home), { timeout: limits.long, message: "the installer's end" });

    // Later than the user's change, the choice turns the relay back on in the running program.
    const secondChoice = {
      ...firstChoice,
      modules: ["vpn_core", "privacy_guard", "identity_monitor", "performance_optimizer"],
      reroute: true,
      rerouteShown: true,
    };
    const taken = await pollUntil(
      async () => {
        const seen = await moduleSettings(installed.session);
        return seen.modules.includes("performance_optimizer") && seen;
      },
      { message: "the new choice taken by the running program" },
    );
    assert.deepEqual(taken, secondChoice);
    assert.equal(existsSync(profileFile(home)), false);
    await installed.stop();
    installed = await startInstalled(sim, home, target);
    assert.deepEqual(await moduleSettings(installed.session), secondChoice);

    await turnRelay(installed.session, false);
    await installed.stop();
    installed = await startInstalled(sim, home, target);
    assert.deepEqual(await moduleSettings(installed.session), { ...secondChoice, relay: false });
  });
});

describe("updating an installed 1.0.0 to 2.0.0", () => {
  let sim;
  let home;
  let work;
  let app;
  let target;

  before(async () => {
    sim = await spawnSimulator();
    await sim.control.signIn("update@warderlyn.test");
    work = mkdtempSync(path.join(tmpdir(), "warderlyn-update-"));
    home = makeHome();
    target = makeBundle(path.join(home, "Applications", "Warderlyn.app"), { version: "1.0.0" });
    // Everything approved but the tunnel extension.
    approveExtensions(home, [extensionIds.filterData, extensionIds.filterControl]);
    app = await startInstaller(sim, home, makeBundle(path.join(work, "Warderlyn.app"), { version: "2.0.0" }));
  });

  after(async () => {
    await app?.stop();
    await sim?.stop();
    rmSync(work, { recursive: true, force: true });
    rmSync(home, { recursive: true, force: true });
  });

  test("an unapproved tunnel holds Next on Security until it is skipped", async () => {
    await waitForSection(app.session, "Preparation", (shown) => shown.tasks[0]?.state === "done");
    await next(app.session);
    // Pressed whenever the section shows: the replies still on their way to the page leave the
    // error line Next writes standing.
    const security = await waitForSection(app.session, "Security");
    assert.deepEqual(security.tasks[0].controls, ["Review Login Items", "Auto-check"]);
    await next(app.session);
    await waitForSection(
      app.session,
      "Security",
      (shown) => shown.error === "Complete all tasks in this step or use Skip Step.",
    );
    await screenshot(app.session, "installer-wizard-security-blocked.png");
    await app.session.click("#installer-skip-btn");
    const finish = await completeApprovalsAndWalkToFinish(app.session);
    assert.deepEqual(finish.summary.slice(0, 1), ["Ready to install Warderlyn"]);
    assert.equal(
      finish.summary[2],
      "Finishing setup installs the staged update, verifies macOS approvals, and then opens Warderlyn.",
    );
  });

  test("Finish replaces the bundle, starts the update and returns to the tunnel approval", async () => {
    await next(app.session);
    const security = await waitForSection(app.session, "Security", (shown) => !shown.next.disabled, 60000);
    assert.equal(security.status, "Approve the tunnel extension in System Settings.");
    assert.equal(bundleVersion(target), "2.0.0");
    assert.deepEqual(
      launches(home).map((launch) => launch.arguments),
      [["--check-updates"]],
    );
    await pollUntil(() => installedProcesses(target).length === 1, { message: "the updated program" });
  });

  test("once the tunnel is approved the task clears and Finish opens the app and quits", async () => {
    approveExtensions(home, Object.values(extensionIds));
    await pressTask(app.session, "Review login items and network extension", "Review Login Items");
    const security = await waitForSection(
      app.session,
      "Security",
      (shown) => shown.status === "No further macOS changes are required for this step.",
    );
    assert.deepEqual(security.tasks[0], {
      title: "Review login items and network extension",
      state: "done",
      controls: ["Detected"],
    });
    // The approvals marked before the update stay marked.
    for (const section of ["Performance", "Privacy", "Identity"]) {
      await next(app.session);
      await waitForSection(app.session, section);
    }
    await next(app.session);
    const finish = await waitForSection(app.session, "Finish");
    assert.equal(finish.summary[0], "Ready to open Warderlyn");
    await next(app.session);
    await pollUntil(() => !installerRunning(home), { timeout: limits.long, message: "the installer's end" });
    assert.equal(bundleVersion(target), "2.0.0");
    assert.equal(launches(home).length, 1);
  });
});
