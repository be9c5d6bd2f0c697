// Cloud Backup: this device's recovery points, the policy and the service's limits, the local
// summary of the backup set that Home reads, and the page's actions.
import type { CloudBackupRestoreMode, CloudBackupState } from "../../contracts/suite/backup";
import type { PageState } from "../../contracts/suite";
import type { Json } from "../../contracts/suite/shared";
import { member } from "../../frame/text";
import { logActivity, renderSuite, suiteMember } from "../frame";
import {
  dateLabel,
  isPlaceholderMessage,
  reconnectPendingMessage,
  shortDateLabel,
  unavailableMessage,
} from "../helpers";
import { noteLoadOutcome } from "../module-update";
import { suiteState, type ActivityTone, type BackupFolder } from "../state";

const page = "cloud-backup";
export const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const recordsIn = (value: unknown): Json[] => (Array.isArray(value) ? value.filter(isRecord) : []);

export const availableCloudBackupSnapshots = (state: PageState) =>
  state.cloudBackupSnapshots.filter((snapshot) => snapshot.status === "available");
export const latestCloudBackupSnapshot = (state: PageState): Json | null =>
  availableCloudBackupSnapshots(state)[0] ?? state.cloudBackupSnapshots[0] ?? null;
export const runningCloudBackupJobCount = (state: PageState) =>
  state.cloudBackupJobs.filter((job) => job.status === "running").length;
export const failedCloudBackupJobCount = (state: PageState) =>
  state.cloudBackupJobs.filter((job) => job.status === "failed").length;

/** The policy's value of a field, else the control plane default's. */
export function policyValue(state: PageState, key: string): unknown {
  const fromPolicy = state.cloudBackupPolicy?.[key];
  if (fromPolicy !== undefined && fromPolicy !== null && fromPolicy !== "") return fromPolicy;
  return member(member(state.cloudBackupControlPlane, "defaults"), key);
}

export function applyCloudBackupState(loaded: CloudBackupState, message?: string): void {
  suiteState.cloudBackupDeviceId = textOf(loaded.deviceId);
  suiteState.cloudBackupControlPlane = isRecord(loaded.controlPlane) ? loaded.controlPlane : null;
  suiteState.cloudBackupPolicy = isRecord(loaded.policy) ? loaded.policy : null;
  suiteState.cloudBackupSnapshots = recordsIn(loaded.snapshots);
  suiteState.cloudBackupJobs = recordsIn(loaded.jobs);

  const latest = latestCloudBackupSnapshot(suiteState);
  suiteState.backupEnabled = availableCloudBackupSnapshots(suiteState).length > 0;
  suiteState.backupLastRunLabel = latest ? dateLabel(latest.created_at) : "Not yet configured";
  suiteState.backupFiles = suiteState.cloudBackupSnapshots.slice(0, 3).map((snapshot): BackupFolder => ({
    id: textOf(snapshot.id),
    name: textOf(snapshot.label),
    status: snapshot.status === "available" ? "protected" : "queued",
  }));

  const failed = failedCloudBackupJobCount(suiteState);
  suiteState.cloudBackupMessage = message
    ? message
    : failed > 0
      ? `Cloud Backup has ${failed} failed job(s) that need attention.`
      : latest
        ? `Cloud Backup ready. Latest snapshot ${textOf(latest.label)} was captured ${dateLabel(latest.created_at)}.`
        : suiteState.cloudBackupPolicy
          ? "Cloud Backup policy synced. Create the first recovery snapshot for this Mac."
          : reconnectPendingMessage("Cloud Backup");
}

export async function refreshCloudBackup(message?: string): Promise<void> {
  suiteState.cloudBackupLoading = true;
  renderSuite();
  try {
    applyCloudBackupState(await suiteMember("loadCloudBackupState")(), message);
    noteLoadOutcome("cloudBackupLoading", true);
  } catch {
    // The last state stays; only a line that says nothing real yet gives way.
    if (isPlaceholderMessage(suiteState.cloudBackupMessage)) {
      suiteState.cloudBackupMessage = unavailableMessage("Cloud Backup");
    }
    noteLoadOutcome("cloudBackupLoading", false);
  } finally {
    suiteState.cloudBackupLoading = false;
    renderSuite();
  }
}

export async function runCloudBackupAction(
  operation: () => Promise<CloudBackupState>,
  message: string,
  activityTitle: string,
  activityDetail: string,
  tone: ActivityTone,
): Promise<void> {
  suiteState.cloudBackupLoading = true;
  renderSuite();
  try {
    applyCloudBackupState(await operation(), message);
    logActivity(activityTitle, activityDetail, tone, page);
  } catch {
    suiteState.cloudBackupMessage = "Cloud Backup could not complete that action. Check your connection and try again.";
  } finally {
    suiteState.cloudBackupLoading = false;
    renderSuite();
  }
}

/** A leading whole number of the answer; none, 0 or a cancelled prompt gives the fallback. */
export function wholeAnswer(answer: string | null, fallback: number): number {
  const value = Number.parseInt(answer ?? "", 10);
  return Number.isNaN(value) || value === 0 ? fallback : value;
}

const defaultText = (value: unknown, fallback: string) =>
  typeof value === "number" && Number.isFinite(value) ? String(value) : textOf(value) || fallback;

export async function configureCloudBackupPolicy(): Promise<void> {
  const ask = (question: string, key: string, fallback: string) =>
    window.prompt(question, defaultText(policyValue(suiteState, key), fallback));
  const provider = (ask("Cloud Backup provider", "provider", "internal_encrypted_vault") ?? "").trim().toLowerCase();
  if (provider === "") return;
  const bucket = (ask("Cloud Backup bucket", "bucket", "") ?? "").trim();
  if (bucket === "") {
    suiteState.cloudBackupMessage = "Cloud Backup policy requires a bucket name.";
    return renderSuite();
  }
  const region = (ask("Cloud Backup region", "region", "us-east-1") ?? "").trim().toLowerCase();
  if (region === "") {
    suiteState.cloudBackupMessage = "Cloud Backup policy requires a region.";
    return renderSuite();
  }
  const retentionDays = Math.max(1, wholeAnswer(ask("Retention days", "retention_days", "30"), 30));
  const immutableHours = Math.max(0, wholeAnswer(ask("Immutable hours", "immutable_hours", "24"), 24));
  const maxSnapshotBytes = Math.max(
    16384,
    wholeAnswer(ask("Max snapshot bytes", "max_snapshot_bytes", "5242880"), 5242880),
  );
  await runCloudBackupAction(
    () =>
      suiteMember("saveCloudBackupPolicy")({
        provider,
        bucket,
        region,
        retention_days: retentionDays,
        immutable_hours: immutableHours,
        max_snapshot_bytes: maxSnapshotBytes,
        metadata: { surface: "desktop_suite", device_id: suiteState.cloudBackupDeviceId || "desktop" },
      }),
    `Cloud Backup policy saved for ${bucket}.`,
    "Cloud Backup policy updated",
    `Recovery policy now targets ${bucket} in ${region} with ${retentionDays} day retention.`,
    "success",
  );
}

const backupScope = "critical_user_data";

export async function createCloudBackupSnapshot(): Promise<void> {
  const label = window.prompt("Snapshot label", "Desktop recovery snapshot")?.trim() ?? "";
  if (label === "") return;
  await runCloudBackupAction(
    () => suiteMember("createCloudBackupSnapshot")(backupScope, label),
    `Created Cloud Backup snapshot ${label}.`,
    "Cloud Backup snapshot created",
    `${label} was captured for this Mac.`,
    "success",
  );
}

/** How questions and messages name a snapshot, and how the history names it. */
function snapshotNames(id: string): { label: string; detail: string } {
  const snapshot = suiteState.cloudBackupSnapshots.find((candidate) => candidate.id === id);
  if (!snapshot) return { label: id, detail: "Snapshot" };
  const label = textOf(snapshot.label);
  return { label: label || id, detail: label || "Snapshot" };
}

interface RestoreTexts {
  question: string;
  proposed: string;
  message: (label: string) => string;
  title: string;
  detail: (label: string) => string;
  tone: ActivityTone;
}

const restoreTexts: Record<CloudBackupRestoreMode, RestoreTexts> = {
  verify_only: {
    question: "Verification reason",
    proposed: "Desktop validation before recovery handoff",
    message: (label) => `Verified Cloud Backup snapshot ${label}.`,
    title: "Cloud Backup snapshot verified",
    detail: (label) => `${label} completed a verify-only recovery check.`,
    tone: "info",
  },
  restore: {
    question: "Restore reason",
    proposed: "Desktop recovery requested from this Mac",
    message: (label) => `Restored Cloud Backup snapshot ${label}.`,
    title: "Cloud Backup restore completed",
    detail: (label) => `${label} was restored to this Mac from secure backup storage.`,
    tone: "warn",
  },
};

/** A verify-only check or a restore of a snapshot, after its reason is asked. */
export async function restoreCloudBackupSnapshot(id: string, mode: CloudBackupRestoreMode): Promise<void> {
  const texts = restoreTexts[mode];
  const reason = window.prompt(texts.question, texts.proposed)?.trim() ?? "";
  if (reason === "") return;
  const { label, detail } = snapshotNames(id);
  await runCloudBackupAction(
    () => suiteMember("restoreCloudBackupSnapshot")(id, mode, reason),
    texts.message(label),
    texts.title,
    texts.detail(detail),
    texts.tone,
  );
}

export async function deleteCloudBackupSnapshot(id: string): Promise<void> {
  const { label, detail } = snapshotNames(id);
  if (!window.confirm(`Delete Cloud Backup snapshot ${label}?`)) return;
  await runCloudBackupAction(
    () => suiteMember("deleteCloudBackupSnapshot")(id, "desktop cleanup"),
    `Deleted Cloud Backup snapshot ${label}.`,
    "Cloud Backup snapshot deleted",
    `${detail} was removed from the recovery set.`,
    "info",
  );
}

/** Marks the local backup set protected; nothing is sent. */
export function syncLocalBackupSet(): void {
  suiteState.backupEnabled = true;
  suiteState.backupLastRunLabel = shortDateLabel();
  suiteState.backupFiles = suiteState.backupFiles
    .filter((folder) => isRecord(folder))
    .map((folder) => ({ ...folder, status: "protected" }));
  logActivity("Backup synced", "Selected folders are now protected in the backup set.", "success", page);
  renderSuite();
}
