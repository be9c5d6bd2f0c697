// The secure file eraser: runs planned from the desktop's inspected targets (protected places
// skipped, key material held for review), erase runs above the approval threshold blocked until a
// security admin approves them (a super admin's run answers 403), dispatch tokens, secure-erase
// jobs that finish with the poll count and fail at a target named "erase-fault", submitted
// results and signed evidence reports. Nothing on disk is touched: the jobs only report.
import { createHash, createHmac, randomBytes } from "node:crypto";
import { field, requireObject } from "../lib/body.mjs";
import { HttpError, badRequest, conflict, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { limitOf } from "../lib/query.mjs";
import { sampleEraserPolicy, sampleEraserRun } from "../data/eraser-samples.mjs";

export const family = "eraser";

export const FAULT_MARKER = "erase-fault";
const ALGORITHMS = ["balanced", "high_assurance"];
const EVIDENCE_KEY = "simulated-evidence-key";

export function createState() {
  return {
    policy: sampleEraserPolicy(),
    runs: [sampleEraserRun(Date.now())],
    runSequence: 1001,
    itemSequence: 1002,
    byIdempotencyKey: new Map(),
  };
}

const sha256 = (text) => createHash("sha256").update(text).digest("hex");
const forbidden = (message) => new HttpError(403, "forbidden", message);
const sum = (values) => values.reduce((total, value) => total + value, 0);

// The last two segments, as the agent shows a path without naming the whole of it.
const pathHint = (path) => `.../${path.split("/").filter(Boolean).slice(-2).join("/")}`;

function findRun(ctx) {
  const entry = ctx.state.runs.find((candidate) => candidate.run.id === ctx.params.runId);
  if (!entry) throw notFound("secure_erase_run_not_found", `no secure erase run ${ctx.params.runId}`);
  return entry;
}

function decide(policy, path) {
  const { protected_path_prefixes: prefixes, high_risk_path_fragments: fragments } = policy.safeguards;
  if (prefixes.some((prefix) => path === prefix || path.startsWith(`${prefix}/`)))
    return { decision: "skip", reason: "Protected system location; never erased.", safeguard: "protected_path_prefix" };
  if (fragments.some((fragment) => path.includes(fragment)))
    return {
      decision: "review",
      reason: "Path holds key material; review before erasing.",
      safeguard: "high_risk_path_fragment",
    };
  return { decision: "erase", reason: "Eligible for secure erase.", safeguard: null };
}

function readTargets(body, policy) {
  const targets = field(body, "targets", "array", { required: true });
  if (targets.length === 0) throw badRequest("`targets` must name at least one target");
  if (targets.length > policy.max_targets) throw badRequest(`at most ${policy.max_targets} targets per run`);
  return targets.map((target, index) => {
    const entry = requireObject(target, `targets[${index}]`);
    const path = field(entry, "path", "string", { required: true });
    if (!path.startsWith("/")) throw badRequest(`targets[${index}].path must be absolute`);
    const size = field(entry, "size_bytes", "integer", { required: true });
    if (size < 0) throw badRequest(`targets[${index}].size_bytes must not be negative`);
    return { path, size, metadata: field(entry, "metadata", "object") ?? {} };
  });
}

function summarize(items) {
  const actionable = items.filter((item) => item.decision === "erase");
  return {
    target_count: items.length,
    actionable_count: actionable.length,
    review_count: items.filter((item) => item.decision === "review").length,
    skipped_count: items.filter((item) => item.decision === "skip").length,
    requested_bytes: sum(items.map((item) => item.size_bytes)),
    projected_overwrite_bytes: sum(actionable.map((item) => item.size_bytes)),
    erased_bytes: sum(items.map((item) => item.erased_bytes)),
    failure_count: items.filter((item) => item.execution_status === "failed").length,
  };
}

// Hands out a dispatch token for the run's erasable items.
function dispatch(entry) {
  entry.dispatchToken = randomBytes(16).toString("hex");
  Object.assign(entry.run, {
    status: "dispatched",
    dispatch_token_hash: sha256(entry.dispatchToken).slice(0, 24),
    dispatched_at: isoNow(),
    updated_at: isoNow(),
  });
}

function executionView(entry) {
  const items = entry.dispatchToken
    ? entry.items
        .filter((item) => item.decision === "erase")
        .map((item) => ({ item_id: item.id, target: entry.paths[item.id] }))
    : [];
  return {
    dispatch_token: entry.dispatchToken,
    items,
    targets: items.map((item) => item.target),
    algorithm: entry.run.algorithm,
    passes: entry.run.passes,
  };
}

function createRun(ctx) {
  const { state } = ctx;
  const body = requireObject(ctx.json());
  const key = field(body, "idempotency_key", "string", { required: true });
  const replayed = state.byIdempotencyKey.get(key);
  if (replayed) return ok({ ...replayed.createReply, idempotent_replay: true });
  const mode = field(body, "mode", "string", { required: true });
  if (!["dry_run", "erase"].includes(mode)) throw badRequest("`mode` must be dry_run or erase");
  const algorithm = field(body, "algorithm", "string", { required: true });
  if (!ALGORITHMS.includes(algorithm)) throw badRequest("`algorithm` must be balanced or high_assurance");
  const passes = field(body, "passes", "integer", { required: true });
  if (passes < 1 || passes > state.policy.max_passes)
    throw badRequest(`\`passes\` must be 1 to ${state.policy.max_passes}`);
  const targets = readTargets(body, state.policy);

  state.runSequence += 1;
  const now = isoNow();
  const runId = `ser-${state.runSequence}`;
  const paths = {};
  const safeguards = new Set();
  const items = targets.map((target) => {
    state.itemSequence += 1;
    const id = `sei-${state.itemSequence}`;
    const { decision, reason, safeguard } = decide(state.policy, target.path);
    if (safeguard) safeguards.add(safeguard);
    paths[id] = target.path;
    return {
      id,
      run_id: runId,
      path_hash: sha256(target.path),
      path_hint: pathHint(target.path),
      size_bytes: target.size,
      decision,
      reason,
      execution_status: mode === "erase" && decision === "erase" ? "pending" : "skipped",
      erased_bytes: 0,
      error_code: null,
      error_message: null,
      metadata: target.metadata,
      created_at: now,
      updated_at: now,
    };
  });
  const summary = { ...summarize(items), safeguards_triggered: [...safeguards] };
  const run = {
    id: runId,
    device_id: field(body, "device_id", "string") ?? "",
    trigger_source: field(body, "trigger_source", "string") ?? "manual",
    mode,
    status: "completed",
    algorithm,
    passes,
    requires_approval: false,
    approval_context: {},
    dispatch_token_hash: null,
    summary,
    created_at: now,
    updated_at: now,
    dispatched_at: null,
    completed_at: null,
  };
  const entry = { run, items, paths, dispatchToken: null };
  const bytes = summary.projected_overwrite_bytes;
  if (mode === "dry_run" || summary.actionable_count === 0) {
    run.completed_at = now;
  } else if (bytes > state.policy.approval_threshold_bytes) {
    const superAdmin = bytes > state.policy.super_admin_threshold_bytes;
    Object.assign(run, {
      status: "blocked",
      requires_approval: true,
      approval_context: {
        required_role: superAdmin ? "super_admin" : "security_admin",
        threshold_bytes: state.policy.approval_threshold_bytes,
        requested_bytes: bytes,
      },
    });
  } else {
    dispatch(entry);
  }
  entry.createReply = {
    run,
    execution: executionView(entry),
    items: items.map(({ id, size_bytes, path_hint, decision }) => ({ id, size_bytes, path_hint, decision })),
  };
  state.runs.push(entry);
  state.byIdempotencyKey.set(key, entry);
  return ok(entry.createReply);
}

function approveRun(ctx) {
  const entry = findRun(ctx);
  if (entry.run.status !== "blocked")
    throw conflict("secure_erase_run_not_blocked", `run ${entry.run.id} is ${entry.run.status}`);
  if (entry.run.approval_context.required_role === "super_admin")
    throw forbidden("A super_admin must approve this secure erase run; the desktop user is a security_admin.");
  const body = requireObject(ctx.json());
  const reason = field(body, "reason", "string", { required: true });
  dispatch(entry);
  entry.run.approval_context = { ...entry.run.approval_context, approved_reason: reason, approved_at: isoNow() };
  return ok({ run: entry.run, execution: executionView(entry), dispatch_token: entry.dispatchToken });
}

function submitResults(ctx) {
  const entry = findRun(ctx);
  const body = requireObject(ctx.json());
  const token = field(body, "dispatch_token", "string", { required: true });
  if (!entry.dispatchToken || token !== entry.dispatchToken) throw forbidden("dispatch token does not match this run");
  if (entry.run.status !== "dispatched")
    throw conflict("secure_erase_run_not_dispatched", `run ${entry.run.id} is ${entry.run.status}`);
  const results = field(body, "items", "array", { required: true });
  const now = isoNow();
  const updates = results.map((result, index) => {
    const record = requireObject(result, `items[${index}]`);
    const item = entry.items.find(
      (candidate) => candidate.id === field(record, "item_id", "string", { required: true }),
    );
    if (!item || item.decision !== "erase")
      throw badRequest(`items[${index}].item_id names no erasable item of this run`);
    const status = field(record, "status", "string", { required: true });
    if (!["erased", "failed"].includes(status)) throw badRequest(`items[${index}].status must be erased or failed`);
    return { item, status, record };
  });
  for (const { item, status, record } of updates) {
    Object.assign(item, {
      execution_status: status,
      erased_bytes: status === "erased" ? (field(record, "erased_bytes", "integer") ?? 0) : 0,
      error_code: field(record, "error_code", "string") ?? null,
      error_message: field(record, "error_message", "string") ?? null,
      updated_at: now,
    });
  }
  const summary = { ...entry.run.summary, ...summarize(entry.items) };
  const reported = updates.length;
  const failed = updates.filter((update) => update.status === "failed").length;
  Object.assign(entry.run, {
    summary,
    status: reported > 0 && failed === reported ? "failed" : "completed",
    completed_at: field(body, "completed", "boolean") === false ? null : now,
    updated_at: now,
  });
  return ok({ run: entry.run, items: entry.items });
}

function csvReport(entry) {
  const rows = entry.items.map((item) =>
    [item.id, item.path_hint, item.decision, item.execution_status, item.size_bytes, item.erased_bytes]
      .map((value) => `"${String(value).replaceAll('"', '""')}"`)
      .join(","),
  );
  return ["item_id,path_hint,decision,execution_status,size_bytes,erased_bytes", ...rows].join("\n");
}

function buildReport(ctx) {
  const entry = findRun(ctx);
  const body = requireObject(ctx.json());
  const format = field(body, "format", "string") ?? "json";
  if (!["json", "csv"].includes(format)) throw badRequest("`format` must be json or csv");
  const includeItems = field(body, "include_items", "boolean") ?? true;
  const includeMetadata = field(body, "include_metadata", "boolean") ?? false;
  const items = entry.items.map(({ metadata, ...item }) => (includeMetadata ? { ...item, metadata } : item));
  const payload = { run: entry.run, ...(includeItems ? { items } : {}) };
  const contentHash = sha256(JSON.stringify(payload));
  const manifest = {
    version: 1,
    algorithm: entry.run.algorithm,
    key_id: "rampart-evidence-01",
    generated_at: isoNow(),
    run_id: entry.run.id,
    item_count: includeItems ? items.length : 0,
    content_hash: contentHash,
    signature: createHmac("sha256", EVIDENCE_KEY).update(contentHash).digest("base64"),
  };
  return ok({ manifest, payload, ...(format === "csv" ? { csv: csvReport(entry) } : {}) });
}

function startJob(ctx) {
  const body = requireObject(ctx.json());
  const targets = field(body, "targets", "array", { required: true });
  if (targets.length === 0 || !targets.every((target) => typeof target === "string"))
    throw badRequest("`targets` must be a non-empty list of paths");
  if (field(body, "dry_run", "boolean") === true) throw badRequest("secure erase jobs never run dry");
  const faultAt = targets.findIndex((target) => target.split("/").at(-1).includes(FAULT_MARKER));
  const job = ctx.createJob("secure-erase", { result: { targets, faultAt } });
  return { status: 202, json: { job_id: job.id, status: job.status } };
}

function jobView(job) {
  if (job.status !== "completed") return { job_id: job.id, status: "running", progress: job.progress, failures: [] };
  const { targets, faultAt } = job.result;
  if (faultAt < 0)
    return { job_id: job.id, status: "completed", progress: 100, failures: [], erased_targets: targets.length };
  // The overwrite stopped at the faulty target: the ones before it were done, the rest never began.
  return {
    job_id: job.id,
    status: "failed",
    progress: Math.floor((100 * faultAt) / targets.length),
    failures: [{ target: targets[faultAt], reason: "Overwrite stopped: the target is held open by another process." }],
    erased_targets: faultAt,
  };
}

export function register({ agent }) {
  const eraser = "/v1/local-agent/data-hygiene/secure-file-eraser";
  agent.get(`${eraser}/policy`, (ctx) => ok({ policy: ctx.state.policy }));
  agent.get(`${eraser}/runs`, (ctx) => {
    const status = ctx.query.get("status");
    const runs = ctx.state.runs
      .map((entry) => entry.run)
      .filter((run) => !status || run.status === status)
      .sort((left, right) => right.created_at.localeCompare(left.created_at));
    return ok({ runs: runs.slice(0, limitOf(ctx, 20)) });
  });
  agent.get(`${eraser}/runs/:runId`, (ctx) => {
    const entry = findRun(ctx);
    return ok({ run: entry.run, items: entry.items.slice(0, limitOf(ctx, 5000, "item_limit")) });
  });
  agent.post(`${eraser}/runs`, createRun);
  agent.post(`${eraser}/runs/:runId/approve`, approveRun);
  agent.post(`${eraser}/runs/:runId/results`, submitResults);
  agent.post(`${eraser}/runs/:runId/report`, buildReport);

  const erase = "/v1/local-agent/data-hygiene/secure-erase";
  agent.post(`${erase}/jobs`, startJob);
  agent.get(`${erase}/jobs/:jobId`, (ctx) => {
    const job = ctx.pollJob(ctx.params.jobId);
    if (!job || job.kind !== "secure-erase")
      throw notFound("secure_erase_job_not_found", `no secure erase job ${ctx.params.jobId}`);
    return ok(jobView(job));
  });
}
