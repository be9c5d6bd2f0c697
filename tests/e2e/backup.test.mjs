// Cloud Backup in the real window against the simulated agent: only this device's records, a
// snapshot created, verified, restored and deleted, the policy edited, every answer typed into
// the web view's dialogs; what the agent received; hostile agent texts; screenshots.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { OTHER_DEVICE_ID } from "../agent-sim/routes/backup.mjs";
import { answerPrompt, answerPrompts, closeDialog } from "./support/dialogs.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import { click, expectHostileRepliesShownAsText, openSuitePage, waitForStatusLine } from "./support/suite-pages.mjs";

const backupPath = "/v1/local-agent/resilience/cloud-backup";

const bodyOf = (entry) => JSON.parse(entry.body.utf8);

describe("Cloud Backup in the window", () => {
  const { sim, app } = useProgramWithAgent();

  test("a snapshot of this Mac created, verified, restored and deleted; the policy edited", async () => {
    const { session } = app;
    await signIn(session, "backup@warderlyn.test");
    await openSuitePage(session, "security/cloud-backup", "Cloud Backup");
    await waitForStatusLine(session, "Cloud Backup policy synced. Create the first recovery snapshot for this Mac.");
    // The other Mac's snapshot and job are the agent's, not this page's.
    assert.equal(await session.execute(() => document.body.textContent.includes("Travel laptop nightly")), false);
    await sim.control.clearLog();

    await click(session, "[data-suite-action='cloud-backup-create']");
    assert.equal(await answerPrompt(session, "  Before upgrade "), "Snapshot label");
    await waitForStatusLine(session, "Created Cloud Backup snapshot Before upgrade.");
    await click(session, "[data-suite-action='cloud-backup-verify']");
    assert.equal(await closeDialog(session), "Verification reason");
    await waitForStatusLine(session, "Verified Cloud Backup snapshot Before upgrade.");
    await click(session, "[data-suite-action='cloud-backup-restore']");
    assert.equal(await answerPrompt(session, "restore the documents folder"), "Restore reason");
    await waitForStatusLine(session, "Restored Cloud Backup snapshot Before upgrade.");
    await session.waitFor(() => document.getElementById("suite-page-host").textContent.includes("Restore \u00b7"), {
      message: "the restore job listed",
    });
    await screenshot(session, "suite-cloud-backup.png");

    await click(session, "[data-suite-action='cloud-backup-configure-policy']");
    await answerPrompts(session, " AWS_S3 ", "desk-recovery", " EU-West-1 ", "0", "-3", "100");
    await waitForStatusLine(session, "Cloud Backup policy saved for desk-recovery.");
    await click(session, "[data-suite-action='cloud-backup-delete']");
    assert.equal(await closeDialog(session), "Delete Cloud Backup snapshot Before upgrade?");
    await waitForStatusLine(session, "Deleted Cloud Backup snapshot Before upgrade.");

    const deviceId = await session.execute(() => window.localStorage.getItem("warderlyn.desktop.deviceId"));
    assert.match(deviceId, /^desktop-webkit-[0-9a-f-]{36}$/);
    const changes = (await sim.control.log()).filter(
      (entry) => entry.method !== "GET" && entry.path.startsWith(backupPath),
    );
    assert.deepEqual(
      changes.map((entry) => `${entry.method} ${entry.path.slice(backupPath.length)}`),
      ["POST /snapshots", "POST /restores", "POST /restores", "PUT /policy", "DELETE /snapshots/snap-1"],
    );
    const [create, verify, restore, policy, remove] = changes.map(bodyOf);
    assert.equal(create.device_id, deviceId);
    assert.equal(create.label, "Before upgrade");
    assert.equal(create.data.device.id, deviceId);
    assert.match(create.idempotency_key, /^desktop:cloud-backup:[0-9a-f-]{36}$/);
    assert.deepEqual(
      [verify.mode, verify.reason, verify.target_device_id, restore.mode, restore.reason],
      [
        "verify_only",
        "Desktop validation before recovery handoff",
        deviceId,
        "restore",
        "restore the documents folder",
      ],
    );
    assert.deepEqual(policy, {
      provider: "aws_s3",
      bucket: "desk-recovery",
      region: "eu-west-1",
      retention_days: 30,
      immutable_hours: 0,
      max_snapshot_bytes: 16384,
      metadata: { surface: "desktop_suite", device_id: deviceId },
    });
    assert.equal(remove.reason, "desktop cleanup");
    const states = await sim.control.state();
    assert.equal(states.backup.snapshots.find((snapshot) => snapshot.id === "snap-1").status, "deleted");
    assert.equal(
      states.backup.snapshots.find((snapshot) => snapshot.device_id === OTHER_DEVICE_ID).status,
      "available",
    );
  });

  test("a refused snapshot shows the page's sentence and keeps the last state", async () => {
    const { session } = app;
    await sim.control.scenario({
      server: "agent",
      method: "POST",
      path: `${backupPath}/snapshots`,
      status: 429,
      error: { code: "rate_limited", message: "slow down" },
      times: 1,
    });
    await click(session, "[data-suite-action='cloud-backup-create']");
    await closeDialog(session);
    await waitForStatusLine(
      session,
      "Cloud Backup could not complete that action. Check your connection and try again.",
    );
    assert.equal(await session.execute(() => document.body.textContent.includes("slow down")), false);
  });

  test("hostile agent texts stay text on the backup page", async () => {
    await expectHostileRepliesShownAsText(app.session, sim.control, "[data-suite-action='cloud-backup-refresh']");
  });
});
