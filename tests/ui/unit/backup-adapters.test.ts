// Cloud backup's suite members against a fake bridge, and the request helpers other adapters
// share: this device's records only, the snapshot data and metadata, the reasons and keys sent.
import { beforeEach, describe, expect, test } from "vitest";
import type { BackupSuiteMembers } from "../../../ui/src/contracts/suite/backup";
import { freshModules, installBridge, type FakeBridge } from "./support/page";

const deviceId = "desktop-webkit-1111-this-mac";
const other = "desktop-webkit-2222-other";
let bridge: FakeBridge;
let backup: BackupSuiteMembers;

const snapshot = (id: string, device: string, status = "available") => ({ id, device_id: device, status, label: id });

function backupReplies(): Record<string, unknown> {
  return {
    agent_cloud_backup_control_plane: { control_plane: { defaults: { provider: "internal_encrypted_vault" } } },
    agent_cloud_backup_policy: { policy: { bucket: "b" }, version: 3 },
    agent_cloud_backup_snapshots: {
      snapshots: [
        snapshot("mine-1", deviceId),
        snapshot("theirs", other),
        "junk",
        snapshot("mine-2", deviceId, "deleted"),
      ],
    },
    agent_cloud_backup_jobs: {
      jobs: [
        { id: "j-target", target_device_id: deviceId, snapshot_id: "" },
        { id: "j-snapshot", target_device_id: other, snapshot_id: "mine-2" },
        { id: "j-payload", target_device_id: "", snapshot_id: "theirs", request_payload: { device_id: deviceId } },
        { id: "j-other", target_device_id: other, snapshot_id: "theirs", request_payload: { device_id: other } },
        { id: "j-empty", target_device_id: "", snapshot_id: "", request_payload: {} },
      ],
    },
    agent_cloud_backup_policy_update: {},
    agent_cloud_backup_create: {},
    agent_cloud_backup_restore: {},
    agent_cloud_backup_delete: {},
  };
}

beforeEach(async () => {
  freshModules();
  window.localStorage.setItem("warderlyn.desktop.deviceId", deviceId);
  bridge = installBridge(backupReplies());
  await import("../../../ui/src/adapters/backup");
  const { suiteApiMembers } = await import("../../../ui/src/frame/hooks");
  backup = suiteApiMembers as BackupSuiteMembers;
});

const reads = [
  "agent_cloud_backup_control_plane",
  "agent_cloud_backup_policy",
  "agent_cloud_backup_snapshots",
  "agent_cloud_backup_jobs",
];

describe("cloud backup load", () => {
  test("keeps this device's snapshots and the jobs that name the device or one of its snapshots", async () => {
    const state = await backup.loadCloudBackupState();
    expect(state).toEqual({
      deviceId,
      controlPlane: { defaults: { provider: "internal_encrypted_vault" } },
      policy: { bucket: "b" },
      snapshots: [snapshot("mine-1", deviceId), snapshot("mine-2", deviceId, "deleted")],
      jobs: [
        { id: "j-target", target_device_id: deviceId, snapshot_id: "" },
        { id: "j-snapshot", target_device_id: other, snapshot_id: "mine-2" },
        { id: "j-payload", target_device_id: "", snapshot_id: "theirs", request_payload: { device_id: deviceId } },
      ],
    });
    expect(bridge.names()).toEqual(reads);
  });

  test("replies without their members give nulls and empty lists; any failing read fails the load", async () => {
    Object.assign(bridge.replies, {
      agent_cloud_backup_control_plane: {},
      agent_cloud_backup_policy: { policy: "x" },
      agent_cloud_backup_snapshots: null,
      agent_cloud_backup_jobs: { jobs: {} },
    });
    expect(await backup.loadCloudBackupState()).toEqual({
      deviceId,
      controlPlane: null,
      policy: null,
      snapshots: [],
      jobs: [],
    });
    bridge.replies.agent_cloud_backup_jobs = new Error("invalid response payload");
    await expect(backup.loadCloudBackupState()).rejects.toBe("invalid response payload");
  });
});

describe("cloud backup changes", () => {
  const request = (index = 0) => bridge.calls[index]!.args!.request as Record<string, unknown>;

  test("a snapshot carries this device, its route and a metadata record; then the state is loaded again", async () => {
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    const { routeState, frameState } = await import("../../../ui/src/frame/state");
    desktopPreferences.email = "jo@example.com";
    routeState.agentStatusSnapshot = { connected: true, endpoint: "10.8.0.2:51820" };
    frameState.currentAppVersion = "2.4.1";
    const region = routeState.selectedRegion.name;
    const state = await backup.createCloudBackupSnapshot("critical_user_data", "   ");
    expect(state.snapshots).toHaveLength(2);
    expect(bridge.names()).toEqual(["agent_cloud_backup_create", ...reads]);
    const sent = request();
    expect(Object.keys(sent)).toEqual(["device_id", "scope", "label", "data", "metadata", "idempotency_key"]);
    expect(sent).toMatchObject({
      device_id: deviceId,
      scope: "critical_user_data",
      label: "Desktop recovery snapshot",
    });
    expect(sent.idempotency_key).toMatch(
      /^desktop:cloud-backup:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
    const data = sent.data as Record<string, unknown>;
    expect(data.captured_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(data).toMatchObject({
      device: { id: deviceId, platform: "desktop", app_variant: "desktop", app_version: "2.4.1", route_region: region },
      route: { connected: true, endpoint: "10.8.0.2:51820", node_id: null },
      backup: { scope: "critical_user_data", source: "desktop_suite", account_email: "jo@example.com" },
    });
    expect(Object.entries(sent.metadata as object)).toEqual([
      ["surface", "desktop_suite"],
      ["app_variant", "desktop"],
      ["region", region],
      ["account_email", "jo@example.com"],
      ["action", "create_snapshot"],
      ["scope", "critical_user_data"],
    ]);
  });

  test("restore, verify and delete send trimmed reasons, their defaults and fresh keys", async () => {
    await backup.restoreCloudBackupSnapshot("s/1", "verify_only", "  ");
    await backup.restoreCloudBackupSnapshot("s1", "restore", " lost laptop ");
    await backup.deleteCloudBackupSnapshot("s 2", "");
    const [verify, restore, remove] = [bridge.calls[0]!, bridge.calls[5]!, bridge.calls[10]!];
    expect(verify.args!.request).toMatchObject({
      snapshot_id: "s/1",
      mode: "verify_only",
      target_device_id: deviceId,
      reason: "desktop recovery request",
    });
    expect(restore.args!.request).toMatchObject({ mode: "restore", reason: "lost laptop" });
    expect(remove.args).toMatchObject({ snapshotId: "s 2", request: { reason: "desktop cleanup" } });
    expect(String((verify.args!.request as Record<string, unknown>).idempotency_key)).toMatch(
      /^desktop:cloud-restore:/,
    );
    expect(String((remove.args!.request as Record<string, unknown>).idempotency_key)).toMatch(/^desktop:cloud-delete:/);
    expect((verify.args!.request as Record<string, unknown>).idempotency_key).not.toBe(
      (restore.args!.request as Record<string, unknown>).idempotency_key,
    );
  });

  test("a policy is sent with its metadata, {} without one; a failed change loads nothing", async () => {
    const policy = {
      provider: "aws_s3",
      bucket: "b",
      region: "eu-west-1",
      retention_days: 7,
      immutable_hours: 0,
      max_snapshot_bytes: 16384,
    };
    await backup.saveCloudBackupPolicy({ ...policy, metadata: { surface: "desktop_suite", device_id: "desktop" } });
    await backup.saveCloudBackupPolicy({ ...policy, metadata: undefined as never });
    expect(request(0)).toEqual({ ...policy, metadata: { surface: "desktop_suite", device_id: "desktop" } });
    expect(request(5)).toEqual({ ...policy, metadata: {} });
    bridge.calls.length = 0;
    bridge.replies.agent_cloud_backup_delete = new Error("snapshot_deleted: gone (requestId req-9)");
    await expect(backup.deleteCloudBackupSnapshot("s1", "x")).rejects.toBe("snapshot_deleted: gone (requestId req-9)");
    expect(bridge.names()).toEqual(["agent_cloud_backup_delete"]);
  });
});

describe("shared request helpers", () => {
  test("uniqueTrimmed compares after trimming and with case, keeping the first of each", async () => {
    const { uniqueTrimmed } = await import("../../../ui/src/adapters/shaping");
    expect(uniqueTrimmed([" work", "work", "", "  ", "WORK", 3, "work "])).toEqual(["work", "WORK"]);
    expect(uniqueTrimmed("work")).toEqual([]);
  });

  test("requestMetadata without a stored e-mail gives null, and extra keys after the four fixed ones", async () => {
    const { requestMetadata } = await import("../../../ui/src/adapters/shaping");
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    desktopPreferences.email = "";
    const metadata = requestMetadata({ action: "prepare" });
    expect(Object.keys(metadata)).toEqual(["surface", "app_variant", "region", "account_email", "action"]);
    expect(metadata).toMatchObject({ surface: "desktop_suite", account_email: null, action: "prepare" });
  });
});
