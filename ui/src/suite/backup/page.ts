// The Cloud Backup page: policy, retention, stored data, the service's support and limits, the
// latest recovery point, the snapshots and the recent jobs.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { Json } from "../../contracts/suite/shared";
import { member } from "../../frame/text";
import { actionButtonHtml, dateLabel, emptyCardHtml, escapeHtml, formatByteSize } from "../helpers";
import {
  availableCloudBackupSnapshots,
  failedCloudBackupJobCount,
  latestCloudBackupSnapshot,
  policyValue,
  runningCloudBackupJobCount,
  textOf,
} from "./backup";
import { isNotCurrent, notCurrentClass, notCurrentPill } from "../page-parts";

/** A machine value as words: underscores become blanks and every word starts upper-case. */
function wordsLabel(value: unknown, fallback: string): string {
  const text = textOf(value);
  if (text === "") return fallback;
  return text
    .replace(/_/g, " ")
    .replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
}
const providerLabel = (value: unknown) => wordsLabel(value, "Managed Vault");
const scopeLabel = (value: unknown) => wordsLabel(value, "Unknown Scope");
const statusLabel = (value: unknown) => wordsLabel(value, "Unknown");

const numberOr = (value: unknown, fallback: number) =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;
const sizeOf = (snapshot: Json) => numberOr(member(snapshot.payload, "size_bytes"), 0);

function snapshotLine(snapshot: Json): string {
  return `${scopeLabel(snapshot.scope)} \u2022 ${formatByteSize(sizeOf(snapshot))} \u2022 ${dateLabel(snapshot.created_at)}`;
}

function snapshotButtons(snapshot: Json, verifyOff: boolean, deleteOff: boolean): string {
  const data = { id: textOf(snapshot.id) };
  return `<div class="suite-inline-actions">
    ${actionButtonHtml("cloud-backup-verify", "Verify", "suite-mini-btn", data, verifyOff)}
    ${actionButtonHtml("cloud-backup-restore", "Restore", "suite-mini-btn", data, verifyOff)}
    ${actionButtonHtml("cloud-backup-delete", "Delete", "suite-mini-btn", data, deleteOff)}
  </div>`;
}

function latestCardHtml(state: PageState, busy: boolean): string {
  const latest = latestCloudBackupSnapshot(state);
  const body = latest
    ? `<p><strong>${escapeHtml(latest.label)}</strong></p>
       <p class="suite-muted">${escapeHtml(snapshotLine(latest))}</p>
       <p class="suite-muted">${escapeHtml(providerLabel(member(latest.storage, "provider")))}</p>
       ${snapshotButtons(latest, busy, busy)}`
    : emptyCardHtml("SAFE", "No recovery points", "Create the first Cloud Backup snapshot for this Mac.");
  return `<article class="suite-card">
    <div class="suite-inline-head"><h3>Latest recovery point</h3><span class="suite-muted">${escapeHtml(latest ? statusLabel(latest.status) : "None")}</span></div>
    ${body}
  </article>`;
}

function snapshotsCardHtml(state: PageState, busy: boolean): string {
  const snapshots = state.cloudBackupSnapshots;
  const rows = snapshots.slice(0, 8).map(
    (snapshot) => `<div class="suite-list-row">
      <div>
        <strong>${escapeHtml(snapshot.label)}</strong>
        <p class="suite-muted">${escapeHtml(snapshotLine(snapshot))}</p>
        <p class="suite-muted">${escapeHtml(`Status ${statusLabel(snapshot.status)} \u00b7 expires ${dateLabel(snapshot.expires_at)}`)}</p>
      </div>
      ${snapshotButtons(snapshot, busy || snapshot.status !== "available", busy || snapshot.status === "deleted")}
    </div>`,
  );
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head"><h3>Snapshots</h3><span class="suite-muted">${escapeHtml(`${snapshots.length} synced`)}</span></div>
    ${
      rows.length
        ? rows.join("")
        : emptyCardHtml(
            "NONE",
            "No synced snapshots",
            "Desktop recovery points will appear here after the first backup finishes.",
          )
    }
  </article>`;
}

function jobsCardHtml(state: PageState): string {
  const rows = state.cloudBackupJobs.slice(0, 8).map((job) => {
    const error = textOf(member(job.error, "message"));
    const device = textOf(job.target_device_id) || state.cloudBackupDeviceId || "--";
    return `<div class="suite-list-row">
      <div>
        <strong>${escapeHtml(`${statusLabel(job.type)} \u00b7 ${statusLabel(job.status)}`)}</strong>
        <p class="suite-muted">${escapeHtml(`${textOf(job.reason)} \u00b7 ${dateLabel(job.started_at)}`)}</p>
        ${error ? `<p class="suite-muted">${escapeHtml(error)}</p>` : ""}
      </div>
      <span class="suite-muted">${escapeHtml(device)}</span>
    </div>`;
  });
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head"><h3>Recent jobs</h3><span class="suite-muted">${escapeHtml(`${failedCloudBackupJobCount(state)} failed`)}</span></div>
    ${
      rows.length
        ? rows.join("")
        : emptyCardHtml(
            "RUN",
            "No recent jobs",
            "Cloud Backup jobs will appear here after the first backup, verify, or restore operation.",
          )
    }
  </article>`;
}

function serviceCardHtml(state: PageState, busy: boolean): string {
  const controlPlane = state.cloudBackupControlPlane;
  const support = member(controlPlane, "provider_support");
  const providers =
    typeof support === "object" && support !== null
      ? Object.entries(support)
          .filter(([, value]) => member(value, "available") === true)
          .map(([id]) => providerLabel(id))
      : [];
  const modes = member(controlPlane, "restore_modes");
  const modeLabels = Array.isArray(modes) ? modes.map(statusLabel) : [];
  const limit = (key: string) => numberOr(member(member(controlPlane, "limits"), key), 0);
  const row = (title: string, text: string, side: string) => `<div class="suite-list-row">
      <div><strong>${escapeHtml(title)}</strong><p class="suite-muted">${escapeHtml(text)}</p></div>
      ${side}
    </div>`;
  return `<article class="suite-card suite-card-list">
    ${row(
      "Provider support",
      providers.length ? providers.join(", ") : "Refresh to load provider support",
      actionButtonHtml("cloud-backup-configure-policy", "Edit policy", "suite-mini-btn", {}, busy),
    )}
    ${row(
      "Restore modes",
      modeLabels.length ? modeLabels.join(" \u00b7 ") : "Verify Only \u00b7 Restore",
      `<span class="suite-muted">${escapeHtml(`Window ${limit("rate_limit_window_seconds")}s`)}</span>`,
    )}
    ${row(
      "Submission limits",
      `Backups ${limit("backup_submissions_per_window")} \u00b7 Restores ${limit("restore_submissions_per_window")} \u00b7 Deletes ${limit("delete_submissions_per_window")}`,
      `<span class="suite-muted">${escapeHtml(`List max ${limit("list_limit_max")}`)}</span>`,
    )}
  </article>`;
}

export function cloudBackupPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "cloudBackupLoading");
  const busy = state.cloudBackupLoading;
  const available = availableCloudBackupSnapshots(state);
  const running = runningCloudBackupJobCount(state);
  const stored = available.reduce((total, snapshot) => total + sizeOf(snapshot), 0);
  const text = (key: string, fallback: string) => {
    const value = policyValue(state, key);
    return typeof value === "string" && value !== "" ? value : fallback;
  };
  const pill = (on: boolean, label: string) =>
    `<span class="suite-pill ${on ? "on" : "off"}">${escapeHtml(label)}</span>`;
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    <div class="suite-page-head inline">
      <div>
        <h2>Cloud Backup</h2>
        <p>Protect recovery points for this Mac and manage verify, restore, and cleanup workflows from one secure backup workspace.</p>
      </div>
      <div class="suite-inline-actions">
        ${actionButtonHtml("cloud-backup-create", busy ? "Creating..." : "Create snapshot", "suite-cta", {}, busy)}
        ${actionButtonHtml("cloud-backup-refresh", "Refresh", "suite-mini-btn", {}, busy)}
      </div>
    </div>
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${pill(available.length > 0, `${available.length} snapshot(s)`)}
      ${pill(running > 0, `${running} running job(s)`)}
      <span class="suite-search-pill">${escapeHtml(busy ? "Syncing Cloud Backup state..." : state.cloudBackupMessage)}</span>
    </div>
    <div class="suite-three-col">
      <article class="suite-card">
        <h3>Policy</h3>
        <p>${escapeHtml(providerLabel(policyValue(state, "provider")))}</p>
        <p class="suite-muted">${escapeHtml(`${text("bucket", "Bucket unavailable")} \u2022 ${text("region", "Region unavailable")}`)}</p>
      </article>
      <article class="suite-card">
        <h3>Retention</h3>
        <p>${escapeHtml(`${numberOr(policyValue(state, "retention_days"), 30)} days`)}</p>
        <p class="suite-muted">${escapeHtml(`${numberOr(policyValue(state, "immutable_hours"), 24)} hour immutability window`)}</p>
      </article>
      <article class="suite-card">
        <h3>Stored data</h3>
        <p>${escapeHtml(formatByteSize(stored))}</p>
        <p class="suite-muted">${escapeHtml(
          `${Math.min(8, state.cloudBackupJobs.length)} recent job(s) \u2022 max ${formatByteSize(numberOr(policyValue(state, "max_snapshot_bytes"), 0))} per snapshot`,
        )}</p>
      </article>
    </div>
    <div class="suite-two-col">
      ${serviceCardHtml(state, busy)}
      ${latestCardHtml(state, busy)}
    </div>
    <div class="suite-two-col">
      ${snapshotsCardHtml(state, busy)}
      ${jobsCardHtml(state)}
    </div>
  </section>`;
}
