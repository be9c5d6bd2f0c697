// Cloud backup.
import type { Json, RefreshOperation } from "./shared";

/** This device's part of the backup service. */
export interface CloudBackupState {
  deviceId: string;
  controlPlane: Json | null;
  policy: Json | null;
  snapshots: Json[];
  jobs: Json[];
}

export interface CloudBackupPolicyInput {
  provider: string;
  bucket: string;
  region: string;
  retention_days: number;
  immutable_hours: number;
  max_snapshot_bytes: number;
  metadata: Json;
}

export type CloudBackupRestoreMode = "verify_only" | "restore";

/** Every mutation resolves to a fresh load once its command went through. */
export interface BackupSuiteMembers {
  loadCloudBackupState(): Promise<CloudBackupState>;
  saveCloudBackupPolicy(policy: CloudBackupPolicyInput): Promise<CloudBackupState>;
  createCloudBackupSnapshot(scope: string, label: string): Promise<CloudBackupState>;
  restoreCloudBackupSnapshot(
    snapshotId: string,
    mode: CloudBackupRestoreMode,
    reason: string,
  ): Promise<CloudBackupState>;
  deleteCloudBackupSnapshot(snapshotId: string, reason: string): Promise<CloudBackupState>;
}

export interface BackupRefreshes {
  refreshCloudBackup: RefreshOperation;
}

export type BackupAction =
  | "cloud-backup-refresh"
  | "cloud-backup-configure-policy"
  | "cloud-backup-create"
  | "cloud-backup-verify"
  | "cloud-backup-restore"
  | "cloud-backup-delete"
  | "backup-sync";
