// Cloud backup's suite members: this device's part of the backup service, and the policy and
// snapshot changes, each followed by a fresh load.
import type {
  BackupSuiteMembers,
  CloudBackupPolicyInput,
  CloudBackupRestoreMode,
  CloudBackupState,
} from "../contracts/suite/backup";
import type { Json } from "../contracts/suite/shared";
import { desktopDeviceId } from "../dashboard/account";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { buildMode } from "../frame/preferences";
import { frameState, routeState } from "../frame/state";
import { member } from "../frame/text";
import { accountEmailOrNull, randomUuid, recordsOf, requestMetadata, trimmedText } from "./shaping";

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isFilledText = (value: unknown): value is string => typeof value === "string" && value !== "";

/** This device's snapshots, and the jobs that name this device or one of its snapshots. */
export function deviceBackupState(deviceId: string, replies: unknown[]): CloudBackupState {
  const [controlPlane, policy, snapshots, jobs] = replies;
  const ownSnapshots = recordsOf(snapshots, "snapshots").filter((snapshot) => snapshot.device_id === deviceId);
  const ownIds = new Set(ownSnapshots.map((snapshot) => snapshot.id).filter(isFilledText));
  const ownJobs = recordsOf(jobs, "jobs").filter(
    (job) =>
      (isFilledText(job.target_device_id) && job.target_device_id === deviceId) ||
      (isFilledText(job.snapshot_id) && ownIds.has(job.snapshot_id)) ||
      member(job.request_payload, "device_id") === deviceId,
  );
  const controlPlaneRecord = member(controlPlane, "control_plane");
  const policyRecord = member(policy, "policy");
  return {
    deviceId,
    controlPlane: isRecord(controlPlaneRecord) ? controlPlaneRecord : null,
    policy: isRecord(policyRecord) ? policyRecord : null,
    snapshots: ownSnapshots,
    jobs: ownJobs,
  };
}

async function loadCloudBackupState(): Promise<CloudBackupState> {
  const deviceId = desktopDeviceId();
  const replies = await Promise.all([
    invokeCommand("agent_cloud_backup_control_plane"),
    invokeCommand("agent_cloud_backup_policy"),
    invokeCommand("agent_cloud_backup_snapshots"),
    invokeCommand("agent_cloud_backup_jobs"),
  ]);
  return deviceBackupState(deviceId, replies);
}

/** What a snapshot records about this device and its route when it is taken. */
export function cloudBackupSnapshotData(scope: string): Json {
  const status = routeState.agentStatusSnapshot;
  return {
    captured_at: new Date().toISOString(),
    device: {
      id: desktopDeviceId(),
      platform: "desktop",
      app_variant: buildMode,
      app_version: frameState.currentAppVersion,
      route_region: routeState.selectedRegion.name,
    },
    route: {
      connected: status?.connected === true,
      endpoint: status?.endpoint ?? null,
      node_id: status?.node_id ?? null,
    },
    backup: { scope, source: "desktop_suite", account_email: accountEmailOrNull() },
  };
}

const textOr = (value: unknown, fallback: string) => trimmedText(value) || fallback;

async function saveCloudBackupPolicy(policy: CloudBackupPolicyInput): Promise<CloudBackupState> {
  const { provider, bucket, region, retention_days, immutable_hours, max_snapshot_bytes, metadata } = policy;
  await invokeCommand("agent_cloud_backup_policy_update", {
    request: {
      provider,
      bucket,
      region,
      retention_days,
      immutable_hours,
      max_snapshot_bytes,
      metadata: metadata ?? {},
    },
  });
  return loadCloudBackupState();
}

async function createCloudBackupSnapshot(scope: string, label: string): Promise<CloudBackupState> {
  await invokeCommand("agent_cloud_backup_create", {
    request: {
      device_id: desktopDeviceId(),
      scope,
      label: textOr(label, "Desktop recovery snapshot"),
      data: cloudBackupSnapshotData(scope),
      metadata: requestMetadata({ action: "create_snapshot", scope }),
      idempotency_key: `desktop:cloud-backup:${randomUuid()}`,
    },
  });
  return loadCloudBackupState();
}

async function restoreCloudBackupSnapshot(
  snapshotId: string,
  mode: CloudBackupRestoreMode,
  reason: string,
): Promise<CloudBackupState> {
  await invokeCommand("agent_cloud_backup_restore", {
    request: {
      snapshot_id: snapshotId,
      mode,
      target_device_id: desktopDeviceId(),
      reason: textOr(reason, "desktop recovery request"),
      idempotency_key: `desktop:cloud-restore:${randomUuid()}`,
    },
  });
  return loadCloudBackupState();
}

async function deleteCloudBackupSnapshot(snapshotId: string, reason: string): Promise<CloudBackupState> {
  await invokeCommand("agent_cloud_backup_delete", {
    snapshotId,
    request: { reason: textOr(reason, "desktop cleanup"), idempotency_key: `desktop:cloud-delete:${randomUuid()}` },
  });
  return loadCloudBackupState();
}

provideSuiteApi({
  loadCloudBackupState,
  saveCloudBackupPolicy,
  createCloudBackupSnapshot,
  restoreCloudBackupSnapshot,
  deleteCloudBackupSnapshot,
} satisfies BackupSuiteMembers);
