// Scans, quarantine, exclusions and anti-malware: the agent's replies shaped into the suite's
// antivirus and anti-malware states.
import type { Json } from "../contracts/suite/shared";
import type {
  AntiMalwareEvaluationRequest,
  AntiMalwareState,
  AntivirusExclusion,
  AntivirusState,
  QuarantineItem,
  ScanJobSummary,
  ScansSuiteMembers,
} from "../contracts/suite/scans";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { frameState } from "../frame/state";
import { delay, member } from "../frame/text";
import { shortDateLabel } from "../suite/helpers";
import { humanizeLabel, malwareFamilyLabel, riskScoreText } from "../suite/scans/labels";

export const scanPollIntervalMs = 1200;
export const scanPollRounds = 150;

// The most recent scan started from this window, kept for as long as the window lives.
let lastScanJobId: string | null = null;
let lastScanJob: Json | null = null;

const isObject = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function listMember(reply: unknown, key: string): unknown[] {
  const value = member(reply, key);
  return Array.isArray(value) ? value : [];
}

function optionalText(value: unknown): string | null {
  if (typeof value === "string") return value;
  return typeof value === "number" && Number.isFinite(value) ? String(value) : null;
}

const text = (value: unknown): string => optionalText(value) ?? "";
const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

function jobIdOf(reply: unknown): string | null {
  const id = optionalText(member(reply, "job_id"));
  return id === null || id === "" ? null : id;
}

/** Keeps a start or poll reply; a reply that names no job stays with the job it answers for. */
function rememberJob(reply: unknown, jobId: string): string {
  const id = jobIdOf(reply) ?? jobId;
  lastScanJobId = id;
  lastScanJob = isObject(reply) ? { ...reply, job_id: id } : { job_id: id };
  return id;
}

export function toScanJobSummary(job: unknown): ScanJobSummary | null {
  const jobId = jobIdOf(job);
  if (jobId === null) return null;
  return {
    jobId,
    remoteScanId: optionalText(member(job, "remote_scan_id")),
    scanType: member(job, "scan_type") === "full" ? "full" : "quick",
    status: text(member(job, "status")),
    filesScanned: count(member(job, "files_scanned")),
    detections: count(member(job, "detections")),
    quarantined: count(member(job, "quarantined")),
    error: optionalText(member(job, "error")),
    startedAt: optionalText(member(job, "started_at")),
    completedAt: optionalText(member(job, "completed_at")),
  };
}

/** A time as the status lines show it: an unreadable text as it is. */
export function scanTimeLabel(value: unknown): string {
  const given = text(value);
  if (given === "") return "Unavailable";
  const time = Date.parse(given);
  return Number.isNaN(time) ? given : shortDateLabel(new Date(time));
}

export function quarantineItemName(originalPath: unknown, sha256: unknown): string {
  const segments = text(originalPath)
    .trim()
    .split(/[/\\]/)
    .filter((segment) => segment !== "");
  const last = segments.at(-1);
  if (last) return last;
  const digest = text(sha256).slice(0, 12);
  return digest ? `Artifact ${digest}` : "Quarantined artifact";
}

function toQuarantineItem(item: unknown): QuarantineItem {
  return {
    id: text(member(item, "item_id")),
    name: quarantineItemName(member(item, "original_path"), member(item, "sha256")),
    reason: `${humanizeLabel(member(item, "verdict"))} \u2022 ${text(member(item, "reason"))}`,
    detectedAt: scanTimeLabel(member(item, "quarantined_at")),
  };
}

function toExclusion(item: unknown): AntivirusExclusion {
  return { id: text(member(item, "id")), value: text(member(item, "value")) };
}

interface AntivirusReadings {
  latestJob: ScanJobSummary | null;
  quarantineItems: QuarantineItem[];
  exclusions: AntivirusExclusion[];
  quarantineUnavailable: boolean;
  latestJobUnavailable: boolean;
}

export function describeAntivirusState(readings: AntivirusReadings): string {
  const { latestJob: job, quarantineItems, exclusions } = readings;
  const scan = humanizeLabel(job?.scanType);
  if (job && (job.status === "queued" || job.status === "running")) return `${scan} scan is ${job.status} on this Mac.`;
  if (job && (job.status === "failed" || job.status === "error"))
    return job.error?.trim() || `${scan} scan did not complete cleanly.`;
  if (quarantineItems.length > 0)
    return `${quarantineItems.length} quarantined item(s) are waiting for review on this Mac.`;
  if (job?.status === "completed")
    return `${scan} scan completed ${scanTimeLabel(job.completedAt ?? job.startedAt)} with ${job.detections} detection(s).`;
  if (readings.quarantineUnavailable || readings.latestJobUnavailable)
    return "Desktop antivirus synced partially. Refresh again after scanning services recover.";
  if (exclusions.length > 0)
    return `Desktop antivirus is ready for on-demand quick and full scans with ${exclusions.length} active exclusion(s).`;
  return "Desktop antivirus is ready for on-demand quick and full scans.";
}

/**
 * The exclusions, the quarantine and the latest job, read one after the other. A failed quarantine
 * or job read only makes the state partial; a failed exclusions read fails the load, because every
 * exclusion change sends the whole list read here and an empty stand-in would erase the agent's.
 */
async function loadAntivirusState(): Promise<AntivirusState> {
  const exclusions = listMember(await invokeCommand("agent_antivirus_exclusions"), "items").map(toExclusion);
  let quarantineItems: QuarantineItem[] = [];
  let quarantineUnavailable = false;
  try {
    quarantineItems = listMember(await invokeCommand("agent_quarantine_list"), "items").map(toQuarantineItem);
  } catch {
    quarantineUnavailable = true;
  }
  let latestJobUnavailable = false;
  if (lastScanJobId !== null) {
    try {
      rememberJob(await invokeCommand("agent_scan_job", { jobId: lastScanJobId }), lastScanJobId);
    } catch {
      latestJobUnavailable = true;
    }
  }
  const latestJob = toScanJobSummary(lastScanJob);
  const readings = { latestJob, quarantineItems, exclusions, quarantineUnavailable, latestJobUnavailable };
  return { exclusions, quarantineItems, latestJob, message: describeAntivirusState(readings) };
}

/** Polls the job until it leaves the queued and running states; the first read comes at once. */
async function waitForScanJob(jobId: string): Promise<unknown> {
  let id = jobId;
  for (let round = 0; round < scanPollRounds; round += 1) {
    const reply = await invokeCommand("agent_scan_job", { jobId: id });
    id = rememberJob(reply, id);
    const status = member(reply, "status");
    if (status !== "queued" && status !== "running") return reply;
    await delay(scanPollIntervalMs);
  }
  throw new Error("Desktop antivirus scan timed out before completion.");
}

async function startAntivirusScan(preset: string): Promise<AntivirusState> {
  const command = preset === "full" ? "agent_scan_full" : "agent_scan_quick";
  const started = await invokeCommand(command, { request: { paths: [] } });
  const jobId = jobIdOf(started);
  if (jobId === null) throw new Error("Desktop antivirus did not report a scan job.");
  rememberJob(started, jobId);
  const job = await waitForScanJob(jobId);
  const status = member(job, "status");
  if (status === "failed" || status === "error") {
    throw new Error(text(member(job, "error")).trim() || `${humanizeLabel(preset)} scan did not complete cleanly.`);
  }
  return loadAntivirusState();
}

function saveAntivirusExclusions(paths: string[]): Promise<unknown> {
  return invokeCommand("agent_antivirus_exclusions_update", { request: { paths } });
}

async function upsertAntivirusExclusion(path: string): Promise<AntivirusState> {
  const value = String(path ?? "").trim();
  if (value === "") throw new Error("Antivirus exclusion path is required.");
  const state = await loadAntivirusState();
  if (state.exclusions.some((exclusion) => exclusion.value === value)) return state;
  await saveAntivirusExclusions([...state.exclusions.map((exclusion) => exclusion.value), value]);
  return loadAntivirusState();
}

async function removeAntivirusExclusion(exclusionId: string): Promise<AntivirusState> {
  const state = await loadAntivirusState();
  const remaining = state.exclusions.filter((exclusion) => exclusion.id !== exclusionId);
  if (remaining.length === state.exclusions.length)
    throw new Error("Antivirus exclusion no longer exists on this Mac.");
  await saveAntivirusExclusions(remaining.map((exclusion) => exclusion.value));
  return loadAntivirusState();
}

async function restoreAntivirusQuarantineItem(itemId: string): Promise<AntivirusState> {
  await invokeCommand("agent_quarantine_restore", { itemId, request: {} });
  return loadAntivirusState();
}

function coverageCount(policy: Json | null): number {
  const coverage = member(policy, "coverage");
  return isObject(coverage) ? Object.values(coverage).filter((active) => active === true).length : 0;
}

export function describeAntiMalwareState(policy: Json | null, scans: unknown[]): string {
  if (scans.length > 0) {
    const assessment = member(scans[0], "assessment");
    const verdict = humanizeLabel(member(assessment, "verdict")) || "Unknown";
    const family = malwareFamilyLabel(member(assessment, "malware_family"));
    return `${verdict} ${family} verdict at ${riskScoreText(member(assessment, "risk_score"))} risk.`;
  }
  if (policy) return `Anti-malware is ready with ${coverageCount(policy)} family classifier(s) active.`;
  return "Anti-malware is temporarily unavailable. Refresh Desktop health and try again.";
}

async function loadAntiMalwareState(): Promise<AntiMalwareState> {
  const [policyReply, scansReply] = await Promise.all([
    invokeCommand("agent_anti_malware_policy"),
    invokeCommand("agent_anti_malware_scans", { limit: 20 }),
  ]);
  const policy = isObject(policyReply) ? policyReply : null;
  const scans = listMember(scansReply, "scans").filter(isObject);
  return { policy, scans, latestEvaluation: null, message: describeAntiMalwareState(policy, scans) };
}

function evaluateAntiMalware(request: AntiMalwareEvaluationRequest): Promise<unknown> {
  const artifact: Json = { ...(isObject(request.artifact) ? request.artifact : {}) };
  if (typeof artifact.sha256 === "string") artifact.sha256 = artifact.sha256.trim().toLowerCase();
  if (typeof artifact.name === "string") artifact.name = artifact.name.trim();
  const telemetry = {
    submitted_from: "desktop_suite",
    app_version: frameState.currentAppVersion,
    ...(isObject(request.telemetry) ? request.telemetry : {}),
  };
  const deviceId = String(request.device_id ?? "").trim() || "desktop-primary";
  return invokeCommand("agent_anti_malware_evaluate", {
    request: { ...request, device_id: deviceId, artifact, telemetry },
  });
}

provideSuiteApi({
  loadAntivirusState,
  loadAntiMalwareState,
  evaluateAntiMalware,
  startAntivirusScan,
  upsertAntivirusExclusion,
  removeAntivirusExclusion,
  restoreAntivirusQuarantineItem,
} satisfies ScansSuiteMembers);
