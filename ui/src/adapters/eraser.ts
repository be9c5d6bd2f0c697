// The secure file eraser: the agent's policy and runs shaped for the page, and one run from the
// local inspection of the targets through the agent's plan, its approval and the overwrite job to
// the signed report. What is reported is what the job confirmed: a job that did not complete leaves
// every target it did not confirm failed, and a run that was never executed is not called done.
import type {
  EraserSuiteMembers,
  SecureFileEraserItem,
  SecureFileEraserManifest,
  SecureFileEraserPolicy,
  SecureFileEraserReport,
  SecureFileEraserReportOptions,
  SecureFileEraserRun,
  SecureFileEraserRunDetail,
  SecureFileEraserRunOutcome,
  SecureFileEraserRunRequest,
  SecureFileEraserSnapshot,
} from "../contracts/suite/eraser";
import type { ActivityTone } from "../suite/state";
import { desktopDeviceId } from "../dashboard/account";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import {
  isRecord,
  listOf,
  numberOf,
  recordOf,
  recordOrNull,
  recordsOf,
  textOf,
  textsOf,
  trimmedOrNull,
  type Json,
} from "../frame/json-fields";
import { frameState } from "../frame/state";
import { delay, errorText, formatBytes } from "../frame/text";
import { byTextDescending } from "../suite/helpers";

export const erasePollAttempts = 180;
export const erasePollIntervalMs = 1000;
const runsLimit = 12;
const itemLimit = 5000;
const previewLimit = 6000;

const optionalText = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

function highAssurance(value: unknown): boolean {
  return value === "high_assurance";
}

export function toEraserPolicy(reply: unknown): SecureFileEraserPolicy | null {
  const policy = recordOrNull(recordOf(reply).policy);
  if (!policy) return null;
  const safeguards = recordOf(policy.safeguards);
  const version = policy.version;
  return {
    version: typeof version === "string" || typeof version === "number" ? String(version) : "unknown",
    maxTargets: numberOf(policy.max_targets),
    maxPasses: numberOf(policy.max_passes),
    approvalThresholdBytes: numberOf(policy.approval_threshold_bytes),
    protectedPathPrefixes: textsOf(safeguards.protected_path_prefixes),
    highRiskPathFragments: textsOf(safeguards.high_risk_path_fragments),
  };
}

export function toEraserRun(entry: unknown): SecureFileEraserRun {
  const run = recordOf(entry);
  const summary = recordOf(run.summary);
  const algorithm = highAssurance(run.algorithm) ? "high_assurance" : "balanced";
  const passes = run.passes;
  return {
    id: textOf(run.id),
    deviceId: textOf(run.device_id) || desktopDeviceId(),
    triggerSource: textOf(run.trigger_source) || "manual",
    mode: run.mode === "erase" ? "erase" : "dry_run",
    status: textOf(run.status) || "completed",
    algorithm,
    passes:
      typeof passes === "number" && Number.isFinite(passes)
        ? Math.max(1, Math.floor(passes))
        : algorithm === "high_assurance"
          ? 3
          : 1,
    requiresApproval: run.requires_approval === true,
    approvalContext: recordOf(run.approval_context),
    dispatchTokenHash: optionalText(run.dispatch_token_hash),
    summary: {
      totalTargets: numberOf(summary.target_count),
      actionableItems: numberOf(summary.actionable_count),
      reviewItems: numberOf(summary.review_count),
      skippedItems: numberOf(summary.skipped_count),
      requestedBytes: numberOf(summary.requested_bytes),
      projectedOverwriteBytes: numberOf(summary.projected_overwrite_bytes),
      erasedBytes: numberOf(summary.erased_bytes),
      failureCount: numberOf(summary.failure_count),
      safeguardsTriggered: textsOf(summary.safeguards_triggered),
    },
    createdAt: textOf(run.created_at),
    updatedAt: textOf(run.updated_at),
    dispatchedAt: optionalText(run.dispatched_at),
    completedAt: optionalText(run.completed_at),
  };
}

const decisions = ["review", "skip"] as const;
const executions = ["erased", "skipped", "failed"] as const;

function oneOf<T extends string>(value: unknown, known: readonly T[], otherwise: T): T {
  return known.find((candidate) => candidate === value) ?? otherwise;
}

export function toEraserItem(entry: unknown): SecureFileEraserItem {
  const item = recordOf(entry);
  return {
    id: textOf(item.id),
    runId: textOf(item.run_id),
    pathHash: textOf(item.path_hash),
    pathHint: optionalText(item.path_hint),
    sizeBytes: numberOf(item.size_bytes),
    decision: oneOf(item.decision, decisions, "erase"),
    reason: textOf(item.reason),
    executionStatus: oneOf(item.execution_status, executions, "pending"),
    erasedBytes: numberOf(item.erased_bytes),
    errorCode: optionalText(item.error_code),
    errorMessage: optionalText(item.error_message),
    metadata: recordOf(item.metadata),
    createdAt: textOf(item.created_at),
    updatedAt: textOf(item.updated_at),
  };
}

async function loadLatestRun(first: SecureFileEraserRun): Promise<SecureFileEraserRunDetail> {
  try {
    const reply = recordOf(
      await invokeCommand("agent_secure_file_eraser_run", { runId: first.id, itemLimit: itemLimit }),
    );
    const run = isRecord(reply.run) ? toEraserRun(reply.run) : first;
    return { ...run, items: recordsOf(reply.items).map(toEraserItem) };
  } catch {
    // The items are best effort: the run itself is already known from the list.
    return { ...first, items: [] };
  }
}

async function loadSecureFileEraserState(): Promise<SecureFileEraserSnapshot> {
  const [policyReply, runsReply] = await Promise.all([
    invokeCommand("agent_secure_file_eraser_policy"),
    invokeCommand("agent_secure_file_eraser_runs", { status: null, limit: runsLimit }),
  ]);
  const runs = byTextDescending(recordsOf(recordOf(runsReply).runs).map(toEraserRun), (run) => run.createdAt);
  const first = runs[0];
  return {
    policy: toEraserPolicy(policyReply),
    runs,
    latestRun: first ? await loadLatestRun(first) : null,
    latestReport: null,
  };
}

export function reportPreviewText(format: "json" | "csv", reply: Json): string {
  const text =
    format === "csv"
      ? textOf(reply.csv)
      : JSON.stringify(reply.payload === undefined || reply.payload === null ? {} : reply.payload, null, 2);
  if (text === "") return "No report content was returned.";
  return text.length > previewLimit ? `${text.slice(0, previewLimit)}\n...truncated` : text;
}

export function toEraserReport(entry: unknown, format: "json" | "csv"): SecureFileEraserReport {
  const reply = recordOf(entry);
  const manifest = recordOf(reply.manifest);
  const shown = (value: unknown) => (typeof value === "number" ? String(value) : textOf(value));
  const shapedManifest: SecureFileEraserManifest = {
    version: shown(manifest.version),
    algorithm: textOf(manifest.algorithm),
    keyId: textOf(manifest.key_id),
    generatedAt: textOf(manifest.generated_at),
    runId: textOf(manifest.run_id),
    itemCount: numberOf(manifest.item_count),
    contentHash: textOf(manifest.content_hash),
    signature: textOf(manifest.signature),
  };
  return {
    format,
    manifest: shapedManifest,
    payload: recordOrNull(reply.payload),
    csv: typeof reply.csv === "string" ? reply.csv : null,
    preview: reportPreviewText(format, reply),
  };
}

async function buildSecureFileEraserReport(
  runId: string,
  options: SecureFileEraserReportOptions,
): Promise<SecureFileEraserReport> {
  const format = options?.format === "csv" ? "csv" : "json";
  const reply = await invokeCommand("agent_secure_file_eraser_build_report", {
    runId,
    request: { format, include_items: true, include_metadata: options?.includeMetadata === true },
  });
  return toEraserReport(reply, format);
}

function randomBase36(length: number): string {
  let text = "";
  while (text.length < length) text += Math.random().toString(36).slice(2);
  return text.slice(0, length);
}

export function newEraseIdempotencyKey(): string {
  return `desktop-secure-erase-${Date.now()}-${randomBase36(8)}`;
}

/** How the eraser compares a target named by the job with one named by the run. */
export function normalizeErasePath(path: unknown): string {
  let text = String(path ?? "")
    .trim()
    .replace(/\\/g, "/");
  while (text.length > 1 && text.endsWith("/")) text = text.slice(0, -1);
  return text.toLowerCase();
}

interface InspectedTarget {
  path: string;
  size_bytes: number;
  target_type: string;
}

/**
 * The inspected targets the agent may be asked about: they exist, are no links, carry no error
 * and are absolute (a relative path would mean whatever folder the program runs in).
 */
export function validInspectedTargets(reply: unknown): { valid: InspectedTarget[]; skipped: number } {
  const entries = listOf(recordOf(reply).targets);
  const valid = recordsOf(entries)
    .filter(
      (entry) =>
        entry.exists === true &&
        entry.is_symlink !== true &&
        (entry.error === null || entry.error === undefined) &&
        textOf(entry.path).startsWith("/"),
    )
    .map((entry) => ({
      path: textOf(entry.path),
      size_bytes: numberOf(entry.size_bytes),
      target_type: textOf(entry.target_type),
    }));
  return { valid, skipped: Math.max(0, entries.length - valid.length) };
}

const skipNote = (skipped: number) =>
  skipped > 0 ? ` ${skipped} invalid target(s) were skipped during local inspection.` : "";

/** An approval refused for want of rights: the pipeline's text for status 403, or the agent's words. */
export function isApprovalPermissionError(error: unknown): boolean {
  const text = errorText(error, "");
  if (/^local-agent error \(403\b/.test(text)) return true;
  const lower = text.toLowerCase();
  return ["forbidden", "security_admin", "super_admin"].some((word) => lower.includes(word));
}

/** Polls the erase job until it leaves "running"; the first read comes at once. */
export async function pollSecureEraseJob(jobId: string): Promise<Json> {
  for (let attempt = 0; attempt < erasePollAttempts; attempt += 1) {
    const reply = recordOf(await invokeCommand("agent_secure_erase_job", { jobId }));
    if (reply.status !== "running") return reply;
    await delay(erasePollIntervalMs);
  }
  throw new Error("Secure erase job timed out.");
}

export interface EraseResultItem {
  item_id: string;
  status: "erased" | "failed";
  erased_bytes: number;
  error_code: string | null;
  error_message: string | null;
}

/**
 * One result per execution item. A failure the job names (by path, compared loosely) fails its
 * item; every other item counts as erased only when the job completed: a job that ended otherwise
 * confirmed nothing it did not name.
 */
export function eraseResultItems(
  executionItems: readonly Json[],
  job: Json,
  sizes: ReadonlyMap<string, number>,
): EraseResultItem[] {
  const reasons = new Map<string, string>();
  for (const failure of recordsOf(job.failures))
    reasons.set(normalizeErasePath(failure.target), textOf(failure.reason).trim());
  const status = textOf(job.status);
  const completed = status === "completed";
  const failed = (itemId: string, message: string): EraseResultItem => ({
    item_id: itemId,
    status: "failed",
    erased_bytes: 0,
    error_code: "local_agent_secure_erase_failure",
    error_message: message,
  });
  return executionItems.map((item) => {
    const itemId = textOf(item.item_id);
    const reason = reasons.get(normalizeErasePath(item.target));
    if (reason) return failed(itemId, reason);
    if (!completed)
      return failed(itemId, `The secure erase job ended as ${status || "unknown"} before this target was confirmed.`);
    return {
      item_id: itemId,
      status: "erased",
      erased_bytes: sizes.get(itemId) ?? 0,
      error_code: null,
      error_message: null,
    };
  });
}

interface Dispatch {
  run: Json;
  execution: Json;
  token: string | null;
}

const tokenOf = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** What the erase job ended with, for the outcome. */
interface JobResult {
  status: string;
  failed: number;
  total: number;
}

async function executeErase(
  runId: string,
  dispatch: Dispatch & { token: string },
  request: SecureFileEraserRunRequest,
  sizes: ReadonlyMap<string, number>,
): Promise<JobResult> {
  const { execution } = dispatch;
  const items = recordsOf(execution.items);
  const listed = listOf(execution.targets);
  const targets = listed.length > 0 ? listed : items.map((item) => item.target);
  const algorithm = textOf(execution.algorithm) || request.algorithm;
  const passes = typeof execution.passes === "number" ? execution.passes : request.passes;
  const started = recordOf(
    await invokeCommand("agent_secure_erase_start_job", {
      request: { targets, mode: algorithm, algorithm, passes, dry_run: false },
    }),
  );
  const jobId = textOf(started.job_id);
  if (!jobId) throw new Error("The agent started no secure erase job.");
  const job = await pollSecureEraseJob(jobId);
  const results = eraseResultItems(items, job, sizes);
  await invokeCommand("agent_secure_file_eraser_submit_results", {
    runId,
    request: { dispatch_token: dispatch.token, completed: true, items: results },
  });
  return {
    status: textOf(job.status),
    failed: results.filter((result) => result.status === "failed").length,
    total: results.length,
  };
}

interface OutcomeFacts {
  request: SecureFileEraserRunRequest;
  run: SecureFileEraserRun | null;
  awaitingApproval: boolean;
  job: JobResult | null;
  skipped: number;
}

/** The activity entry of a finished run, worded from what the agent and the job reported. */
export function describeEraseOutcome({ request, run, awaitingApproval, job, skipped }: OutcomeFacts) {
  const note = skipNote(skipped);
  const entry = (title: string, detail: string, tone: ActivityTone) => ({
    activityTitle: title,
    activityDetail: detail + note,
    tone,
  });
  if (awaitingApproval)
    return entry(
      "Secure erase awaiting approval",
      "Run created, but execution is blocked until a security admin approves it.",
      "warn",
    );
  if (request.mode === "dry_run") {
    const detail = run
      ? `Reviewed ${run.summary.totalTargets} target(s); ${run.summary.actionableItems} are ready for erase and ${run.summary.reviewItems} need review.`
      : "Secure erase simulation completed.";
    return entry("Secure erase simulation completed", detail, "info");
  }
  if (job === null)
    return entry(
      "Secure erase was not executed",
      "The agent released no targets for overwrite, so nothing was erased.",
      "warn",
    );
  if (job.status !== "completed")
    return entry(
      "Secure erase failed",
      `The secure erase job ended as ${job.status || "unknown"}; ${job.failed} of ${job.total} target(s) were not erased.`,
      "warn",
    );
  const failures = Math.max(run?.summary.failureCount ?? 0, job.failed);
  if (failures > 0)
    return entry(
      "Secure erase completed with failures",
      `Overwrote ${formatBytes(run?.summary.erasedBytes ?? 0)} and recorded ${failures} target failure(s).`,
      "warn",
    );
  if (!run) return entry("Secure erase completed", "Secure erase completed.", "success");
  const bytes = run.summary.erasedBytes > 0 ? run.summary.erasedBytes : run.summary.projectedOverwriteBytes;
  return entry(
    "Secure erase completed",
    `Secure erase overwrote ${formatBytes(bytes)} across ${run.summary.actionableItems} target(s).`,
    "success",
  );
}

async function createRun(request: SecureFileEraserRunRequest, targets: InspectedTarget[]) {
  const appVersion = frameState.currentAppVersion;
  const reply = recordOf(
    await invokeCommand("agent_secure_file_eraser_create_run", {
      request: {
        device_id: desktopDeviceId(),
        mode: request.mode,
        algorithm: request.algorithm,
        passes: request.passes,
        trigger_source: "manual",
        idempotency_key: newEraseIdempotencyKey(),
        targets: targets.map((target) => ({
          path: target.path,
          size_bytes: target.size_bytes,
          metadata: { source: "desktop_suite", target_type: target.target_type, app_version: appVersion },
        })),
      },
    }),
  );
  const sizes = new Map<string, number>();
  for (const item of recordsOf(reply.items)) sizes.set(textOf(item.id), numberOf(item.size_bytes));
  const run = recordOf(reply.run);
  const execution = recordOf(reply.execution);
  // Without the run's id nothing that follows could name it.
  const runId = textOf(run.id);
  if (!runId) throw new Error("The agent created no secure erase run.");
  return { runId, sizes, dispatch: { run, execution, token: tokenOf(execution.dispatch_token) } as Dispatch };
}

/** Approves a blocked erase run; false when the approval needs rights this user lacks. */
async function approveRun(runId: string, reason: string | null | undefined, dispatch: Dispatch): Promise<boolean> {
  try {
    const reply = recordOf(
      await invokeCommand("agent_secure_file_eraser_approve_run", {
        runId,
        request: { reason: trimmedOrNull(reason) ?? "Secure erase approved after local review." },
      }),
    );
    dispatch.run = recordOf(reply.run);
    dispatch.execution = recordOf(reply.execution);
    dispatch.token = tokenOf(reply.dispatch_token) ?? tokenOf(dispatch.execution.dispatch_token) ?? dispatch.token;
    return true;
  } catch (error) {
    if (isApprovalPermissionError(error)) return false;
    throw error;
  }
}

async function runSecureFileEraser(request: SecureFileEraserRunRequest): Promise<SecureFileEraserRunOutcome> {
  const inspection = await invokeCommand("inspect_secure_file_eraser_targets", {
    request: { targets: listOf(request.targets) },
  });
  const { valid, skipped } = validInspectedTargets(inspection);
  if (valid.length === 0) {
    return {
      snapshot: await loadSecureFileEraserState(),
      report: null,
      activityTitle: "Secure erase request blocked",
      activityDetail: `No valid local targets were eligible for secure erase.${skipNote(skipped)}`,
      tone: "warn",
    };
  }

  const { runId, sizes, dispatch } = await createRun(request, valid);
  const erase = request.mode === "erase";
  let awaitingApproval = false;
  if (erase && dispatch.run.status === "blocked")
    awaitingApproval = !(await approveRun(runId, request.approvalReason, dispatch));

  let job: JobResult | null = null;
  const token = dispatch.token;
  if (!awaitingApproval && erase && token !== null && recordsOf(dispatch.execution.items).length > 0)
    job = await executeErase(runId, { ...dispatch, token }, request, sizes);

  const snapshot = await loadSecureFileEraserState();
  let report: SecureFileEraserReport | null = null;
  if (!awaitingApproval) {
    report = await buildSecureFileEraserReport(runId, {
      format: request.reportFormat ?? "json",
      includeMetadata: request.includeMetadata === true,
    }).catch(() => null);
    if (report) snapshot.latestReport = report;
  }
  const run = snapshot.runs.find((entry) => entry.id === runId) ?? snapshot.latestRun ?? null;
  return {
    snapshot,
    report: awaitingApproval ? null : report,
    ...describeEraseOutcome({ request, run, awaitingApproval, job, skipped }),
  };
}

provideSuiteApi({
  loadSecureFileEraserState,
  runSecureFileEraser,
  buildSecureFileEraserReport,
} satisfies EraserSuiteMembers);
