// Device care: storage cleanup runs whose dispatched items one job deletes and whose results are
// reported back under the run's dispatch token; app cache plans executed as jobs; memory cleaner
// jobs (simulations end at once, executions run as jobs); the battery optimizer's versioned policy
// and its jobs. Every job follows the job store (finishes after N polls, or never); a job that
// cannot do its work ends failed (an item already gone, a paused battery policy) and a memory
// target above the policy's maximum is blocked.
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, conflict, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { commitVersion, createVersionHistory } from "../lib/versions.mjs";
import {
  batteryActions,
  sampleAppCacheEntries,
  sampleAppCacheExecutions,
  sampleAppCachePolicy,
  sampleBatteryExecutions,
  sampleBatteryPolicy,
  sampleBatteryTelemetry,
  sampleMemoryRuns,
  sampleMemoryTelemetry,
  sampleStorageCandidates,
  sampleStoragePolicy,
  sampleStorageRuns,
  thisDevice,
} from "../data/device-care-samples.mjs";

export const family = "device-care";

export function createState() {
  const now = Date.now();
  return {
    sequence: 0,
    storage: { policy: sampleStoragePolicy(), candidates: sampleStorageCandidates(now), runs: sampleStorageRuns(now) },
    storageJobs: new Map(),
    appCache: {
      policy: sampleAppCachePolicy(),
      entries: sampleAppCacheEntries(now),
      plans: new Map(),
      executions: sampleAppCacheExecutions(now),
    },
    appCacheJobs: new Map(),
    memory: { telemetry: sampleMemoryTelemetry(), runs: sampleMemoryRuns(now), jobs: new Map(), activeJobId: null },
    battery: {
      policy: createVersionHistory([sampleBatteryPolicy()], { firstVersion: 5 }),
      telemetry: sampleBatteryTelemetry(),
      executions: sampleBatteryExecutions(now),
      jobs: new Map(),
    },
  };
}

const nextId = (state, prefix) => `${prefix}-${++state.sequence}`;

function limitOf(ctx, fallback) {
  const limit = Number(ctx.query.get("limit") ?? fallback);
  return Number.isInteger(limit) && limit > 0 ? limit : fallback;
}

const sum = (values) => values.reduce((total, value) => total + value, 0);

/** A job's reply status: the store's "queued" and "running" are both still running to a client. */
const finished = (job) => job.status === "completed";

// Storage cleanup.

const runView = ({ items, execution, ...run }) => run;

function recommendations(state, limit) {
  const items = state.storage.candidates.slice(0, limit);
  const categories = new Map();
  for (const item of items) {
    const bucket = categories.get(item.category) ?? { category: item.category, count: 0, bytes: 0 };
    bucket.count += 1;
    bucket.bytes += item.size_bytes;
    categories.set(item.category, bucket);
  }
  return {
    items,
    summary: {
      total_candidates: items.length,
      projected_reclaimed_bytes: sum(items.filter((item) => !item.in_use).map((item) => item.size_bytes)),
      categories: [...categories.values()],
    },
  };
}

function findRun(state, id) {
  const run = state.storage.runs.find((entry) => entry.id === id);
  if (!run) throw notFound("run_not_found", `no storage cleanup run ${id}`);
  return run;
}

function planRunItem(state, runId, candidate, index) {
  const entry = requireObject(candidate, "a candidate");
  const known = state.storage.candidates.find((item) => item.path === entry.path);
  const held = entry.in_use === true || entry.pinned === true;
  const decision = !known ? "skip" : held ? "review" : "delete";
  const size = Number.isFinite(entry.size_bytes) ? entry.size_bytes : 0;
  return {
    id: `${runId}-item-${index + 1}`,
    path: entry.path ?? "",
    category: entry.category ?? "",
    decision,
    reason: !known
      ? "The file is no longer on this Mac."
      : held
        ? "In use or pinned; left for review."
        : "Stale beyond the cleanup policy.",
    error_message: null,
    projected_reclaimed_bytes: decision === "delete" ? size : 0,
    size_bytes: size,
    execution_status: decision === "delete" ? "pending" : "not_executed",
    reclaimed_bytes: 0,
    last_accessed_at: entry.last_accessed_at ?? null,
    source_app: entry.source_app ?? null,
    metadata: entry.metadata ?? {},
  };
}

function createStorageRun(ctx) {
  const { state } = ctx;
  const body = requireObject(ctx.json());
  const dryRun = field(body, "dry_run", "boolean", { required: true });
  const candidates = field(body, "candidates", "array", { required: true });
  const id = nextId(state, "scr");
  const items = candidates.map((candidate, index) => planRunItem(state, id, candidate, index));
  const actionable = items.filter((item) => item.decision === "delete");
  const now = isoNow();
  const run = {
    id,
    device_id: field(body, "device_id", "string") ?? thisDevice,
    trigger_source: field(body, "trigger_source", "string") ?? "manual",
    dry_run: dryRun,
    status: dryRun ? "simulated" : actionable.length > 0 ? "dispatched" : "completed",
    requires_approval: false,
    summary: {
      total_candidates: items.length,
      actionable_items: actionable.length,
      review_items: items.filter((item) => item.decision === "review").length,
      skipped_items: items.filter((item) => item.decision === "skip").length,
      projected_reclaimed_bytes: sum(actionable.map((item) => item.size_bytes)),
      reclaimed_bytes: 0,
      failed_items: 0,
    },
    started_at: now,
    completed_at: dryRun || actionable.length === 0 ? now : null,
    created_at: now,
    updated_at: now,
    items,
    execution:
      !dryRun && actionable.length > 0
        ? {
            dispatch_token: nextId(state, "dispatch"),
            items: actionable.map((item) => ({
              item_id: item.id,
              path: item.path,
              category: item.category,
              size_bytes: item.size_bytes,
            })),
          }
        : null,
  };
  state.storage.runs.unshift(run);
  return { status: 201, json: { run: runView(run), execution: run.execution } };
}

function startStorageJob(ctx) {
  const body = requireObject(ctx.json());
  const run = findRun(ctx.state, field(body, "run_id", "string", { required: true }));
  const items = field(body, "items", "array", { required: true });
  const job = ctx.createJob("storage-cleanup");
  ctx.state.storageJobs.set(job.id, { runId: run.id, items, outcome: null });
  return { status: 202, json: { job_id: job.id } };
}

/** Deletes what is still there, once, when the job finishes. */
function storageJobOutcome(state, record) {
  if (record.outcome) return record.outcome;
  const results = [];
  const failures = [];
  for (const item of record.items) {
    const index = state.storage.candidates.findIndex((candidate) => candidate.path === item?.path);
    if (index < 0) {
      failures.push({ item_id: item?.item_id ?? null, reason: "The file is no longer on this Mac." });
      continue;
    }
    const [removed] = state.storage.candidates.splice(index, 1);
    results.push({
      item_id: item.item_id,
      status: "deleted",
      reclaimed_bytes: removed.size_bytes,
      error_code: null,
      error_message: null,
    });
  }
  record.outcome = { status: results.length > 0 ? "completed" : "failed", results, failures };
  return record.outcome;
}

function storageJob(ctx) {
  const record = ctx.state.storageJobs.get(ctx.params.jobId);
  const job = record && ctx.pollJob(ctx.params.jobId);
  if (!job) throw notFound("job_not_found", `no storage cleanup job ${ctx.params.jobId}`);
  if (!finished(job)) return ok({ job_id: job.id, status: "running", results: [], failures: [] });
  return ok({ job_id: job.id, ...storageJobOutcome(ctx.state, record) });
}

function submitStorageResults(ctx) {
  const run = findRun(ctx.state, ctx.params.runId);
  const body = requireObject(ctx.json());
  const token = field(body, "dispatch_token", "string", { required: true });
  if (!run.execution || run.execution.dispatch_token !== token)
    throw conflict("dispatch_token_mismatch", `the dispatch token does not belong to run ${run.id}`);
  const reported = field(body, "items", "array", { required: true });
  for (const result of reported) {
    const item = run.items.find((entry) => entry.id === result?.item_id);
    if (!item) throw badRequest(`run ${run.id} has no item ${result?.item_id}`);
    item.execution_status = result.status;
    item.reclaimed_bytes = Number.isFinite(result.reclaimed_bytes) ? result.reclaimed_bytes : 0;
    item.error_message = result.error_message ?? null;
  }
  const executed = run.items.filter((item) => item.decision === "delete");
  const failed = executed.filter((item) => item.execution_status === "failed").length;
  const deleted = executed.filter((item) => item.execution_status === "deleted").length;
  run.status = failed === 0 ? "completed" : deleted === 0 ? "failed" : "partially_completed";
  run.summary.reclaimed_bytes = sum(executed.map((item) => item.reclaimed_bytes));
  run.summary.failed_items = failed;
  run.completed_at = run.updated_at = isoNow();
  return ok({ run: runView(run), accepted: reported.length });
}

function registerStorageCleanup(agent) {
  const base = "/v1/local-agent/device-optimization/storage-cleanup";
  agent.get(`${base}/policy`, (ctx) => ok({ policy: ctx.state.storage.policy }));
  agent.get(`${base}/recommendations`, (ctx) => ok(recommendations(ctx.state, limitOf(ctx, 200))));
  agent.get(`${base}/runs`, (ctx) => {
    const status = ctx.query.get("status");
    const runs = ctx.state.storage.runs.filter((run) => !status || run.status === status);
    return ok({ runs: runs.slice(0, limitOf(ctx, 20)).map(runView) });
  });
  agent.get(`${base}/runs/:runId`, (ctx) => {
    const run = findRun(ctx.state, ctx.params.runId);
    return ok({ run: runView(run), items: run.items });
  });
  agent.post(`${base}/runs`, createStorageRun);
  agent.post(`${base}/jobs`, startStorageJob);
  agent.get(`${base}/jobs/:jobId`, storageJob);
  agent.post(`${base}/runs/:runId/results`, submitStorageResults);
}

// App cache cleaner.

function inventory(state, limit) {
  const entries = state.appCache.entries;
  return {
    endpoint_id: thisDevice,
    platform: "macos",
    entries: entries.slice(0, limit),
    summary: { total_entries: entries.length, total_bytes: sum(entries.map((entry) => entry.size_bytes)) },
  };
}

function planAction(state, entry) {
  const source = requireObject(entry, "an entry");
  const decision = source.in_use === true ? "skip" : source.criticality === "high" ? "review" : "delete";
  return {
    id: nextId(state, "aca"),
    app_id: source.app_id,
    cache_type: source.cache_type,
    path_hash: source.path_hash,
    size_bytes: source.size_bytes,
    decision,
    requires_approval: source.criticality === "high",
    risk_level: source.criticality ?? "low",
    metadata: source.metadata ?? {},
  };
}

function createAppCachePlan(ctx) {
  const { state } = ctx;
  const body = requireObject(ctx.json());
  const entries = field(body, "entries", "array", { required: true });
  const actions = entries.map((entry) => planAction(state, entry));
  const plan = {
    plan_id: nextId(state, "acp"),
    endpoint_id: field(body, "endpoint_id", "string") ?? thisDevice,
    dry_run: field(body, "dry_run", "boolean") ?? true,
    actions,
    summary: {
      estimated_reclaimable_bytes: sum(actions.filter((a) => a.decision === "delete").map((a) => a.size_bytes)),
    },
  };
  state.appCache.plans.set(plan.plan_id, plan);
  return ok(plan);
}

function startAppCacheJob(ctx) {
  const body = requireObject(ctx.json());
  const planId = field(body, "plan_id", "string", { required: true });
  if (!ctx.state.appCache.plans.has(planId)) throw notFound("plan_not_found", `no app cache plan ${planId}`);
  const actions = field(body, "actions", "array", { required: true });
  for (const action of actions)
    if (typeof action?.path !== "string" || action.path.trim() === "")
      throw badRequest(`action ${action?.action_id} has no path`);
  const job = ctx.createJob("app-cache-cleaner");
  ctx.state.appCacheJobs.set(job.id, { planId, actions, startedAt: isoNow(), outcome: null });
  return { status: 202, json: { job_id: job.id } };
}

/** Removes the caches still there, once, and records the execution. */
function appCacheJobOutcome(state, record) {
  if (record.outcome) return record.outcome;
  const results = record.actions.map((action) => {
    const index = state.appCache.entries.findIndex((entry) => entry.path_hash === action.path_hash);
    if (index < 0)
      return {
        action_id: action.action_id,
        status: "failed",
        error_message: "Cache location was already removed.",
        freed_bytes: 0,
      };
    const [removed] = state.appCache.entries.splice(index, 1);
    return { action_id: action.action_id, status: "deleted", error_message: null, freed_bytes: removed.size_bytes };
  });
  const freed = sum(results.map((result) => result.freed_bytes));
  const failed = results.filter((result) => result.status === "failed").length;
  state.appCache.executions.unshift({
    id: nextId(state, "ace"),
    deleted_count: results.length - failed,
    failed_count: failed,
    freed_bytes: freed,
    started_at: record.startedAt,
    completed_at: isoNow(),
    endpoint_id: thisDevice,
  });
  record.outcome = { status: failed === results.length ? "failed" : "completed", freed_bytes: freed, results };
  return record.outcome;
}

function appCacheJob(ctx) {
  const record = ctx.state.appCacheJobs.get(ctx.params.jobId);
  const job = record && ctx.pollJob(ctx.params.jobId);
  if (!job) throw notFound("job_not_found", `no app cache job ${ctx.params.jobId}`);
  if (!finished(job)) return ok({ job_id: job.id, status: "running", freed_bytes: 0, results: [] });
  return ok({ job_id: job.id, plan_id: record.planId, ...appCacheJobOutcome(ctx.state, record) });
}

function registerAppCacheCleaner(agent) {
  const base = "/v1/local-agent/device-optimization/app-cache-cleaner";
  agent.get(`${base}/policy`, (ctx) => ok(ctx.state.appCache.policy));
  agent.put(`${base}/policy`, (ctx) => {
    const body = requireObject(ctx.json());
    const current = ctx.state.appCache.policy;
    const baseVersion = field(body, "base_version", "integer");
    if (baseVersion !== undefined && baseVersion !== current.version)
      throw conflict("version_conflict", `base_version ${baseVersion} does not match ${current.version}`);
    const policy = requireObject(field(body, "policy", "object", { required: true }), "`policy`");
    ctx.state.appCache.policy = { version: current.version + 1, policy };
    return ok(ctx.state.appCache.policy);
  });
  agent.get(`${base}/inventory`, (ctx) => ok(inventory(ctx.state, limitOf(ctx, 120))));
  agent.post(`${base}/plan`, createAppCachePlan);
  agent.post(`${base}/jobs`, startAppCacheJob);
  agent.get(`${base}/jobs/:jobId`, appCacheJob);
  agent.get(`${base}/executions`, (ctx) => {
    const endpoint = ctx.query.get("endpoint_id");
    const executions = ctx.state.appCache.executions.filter((entry) => !endpoint || entry.endpoint_id === endpoint);
    return ok({ executions: executions.slice(0, limitOf(ctx, 20)) });
  });
}

// Memory cleaner.

const memoryPolicy = { target_reclaim_percent: { default: 12, minimum: 5, maximum: 25 } };
const memoryHooks = { trim_working_set: true, compact_heap: true, purge_standby_cache: false };

const pressureOf = (telemetry) => (100 * telemetry.used_memory_bytes) / telemetry.total_memory_bytes;
const bandOf = (pressure) =>
  pressure >= 90 ? "critical" : pressure >= 80 ? "high" : pressure >= 65 ? "elevated" : "nominal";

/** Idle processes that are not critical get their working set trimmed. */
function memoryActions(state, jobId) {
  return state.memory.telemetry.processes
    .filter((process) => !process.is_critical && process.idle_seconds >= 1800)
    .map((process, index) => ({
      id: `${jobId}-action-${index + 1}`,
      type: process.idle_seconds >= 7200 ? "compact_heap" : "trim_working_set",
      process: { name: process.name, rss_bytes: process.rss_bytes, idle_seconds: process.idle_seconds },
      rationale: `Idle for ${Math.round(process.idle_seconds / 60)} minutes.`,
      estimated_reclaim_bytes: Math.round(process.rss_bytes * 0.4),
    }));
}

function memoryRunOf(job) {
  return {
    id: job.rampart_run_id,
    mode: job.mode,
    status: job.status,
    pressure_band: job.pressure_band,
    pressure_before_pct: job.pressure_before_pct,
    pressure_after_pct: job.pressure_after_pct,
    target_reclaim_bytes: job.target_reclaim_bytes,
    estimated_reclaim_bytes: job.estimated_reclaim_bytes,
    actual_reclaim_bytes: job.actual_reclaim_bytes,
    blocked_reasons: job.blocked_reasons,
    action_count: job.actions.length,
    created_at: job.started_at,
    completed_at: job.completed_at,
  };
}

function startMemoryJob(ctx) {
  const { state } = ctx;
  const body = requireObject(ctx.json());
  const mode = field(body, "mode", "string", { required: true });
  if (mode !== "dry_run" && mode !== "execute") throw badRequest("`mode` must be dry_run or execute");
  const target = field(body, "target_reclaim_percent", "number") ?? memoryPolicy.target_reclaim_percent.default;
  const telemetry = state.memory.telemetry;
  const pressure = pressureOf(telemetry);
  const stored = ctx.createJob("memory-cleaner");
  const blocked = target > memoryPolicy.target_reclaim_percent.maximum;
  const actions = blocked ? [] : memoryActions(state, stored.id);
  const job = {
    job_id: stored.id,
    rampart_run_id: nextId(state, "rampart-mem"),
    mode,
    status: blocked ? "blocked" : mode === "dry_run" ? "simulated" : "running",
    pressure_band: bandOf(pressure),
    pressure_before_pct: Math.round(pressure * 10) / 10,
    pressure_after_pct: null,
    target_reclaim_bytes: Math.round((telemetry.total_memory_bytes * target) / 100),
    estimated_reclaim_bytes: sum(actions.map((action) => action.estimated_reclaim_bytes)),
    actual_reclaim_bytes: null,
    blocked_reasons: blocked
      ? [`Target reclaim ${target}% is above the policy maximum of ${memoryPolicy.target_reclaim_percent.maximum}%.`]
      : [],
    actions,
    action_results: [],
    started_at: isoNow(),
    completed_at: null,
    error: "",
    telemetry,
    after_telemetry: null,
    hooks: memoryHooks,
    report_sync_status: mode === "execute" && !blocked ? "pending" : "synced",
  };
  if (job.status !== "running") {
    job.completed_at = job.started_at;
    state.memory.runs.unshift(memoryRunOf(job));
  } else {
    state.memory.activeJobId = job.job_id;
  }
  state.memory.jobs.set(job.job_id, job);
  return { status: 202, json: job };
}

/** The reclaim lands, once, when the job finishes: the telemetry shows it and the run is recorded. */
function finishMemoryJob(state, job) {
  if (job.status !== "running") return;
  const reclaimed = Math.round(job.estimated_reclaim_bytes * 0.9);
  const before = state.memory.telemetry;
  const after = {
    ...before,
    used_memory_bytes: before.used_memory_bytes - reclaimed,
    available_memory_bytes: before.available_memory_bytes + reclaimed,
  };
  Object.assign(job, {
    status: "succeeded",
    actual_reclaim_bytes: reclaimed,
    pressure_after_pct: Math.round(pressureOf(after) * 10) / 10,
    action_results: job.actions.map((action) => ({
      action_id: action.id,
      status: "applied",
      reclaimed_bytes: Math.round(action.estimated_reclaim_bytes * 0.9),
    })),
    completed_at: isoNow(),
    after_telemetry: after,
    report_sync_status: "synced",
  });
  state.memory.telemetry = after;
  state.memory.runs.unshift(memoryRunOf(job));
  if (state.memory.activeJobId === job.job_id) state.memory.activeJobId = null;
}

function memoryJob(ctx) {
  const job = ctx.state.memory.jobs.get(ctx.params.jobId);
  const stored = job && ctx.pollJob(ctx.params.jobId);
  if (!stored) throw notFound("job_not_found", `no memory cleaner job ${ctx.params.jobId}`);
  if (finished(stored)) finishMemoryJob(ctx.state, job);
  return ok(job);
}

function registerMemoryCleaner(agent) {
  const base = "/v1/local-agent/device-optimization/memory-cleaner";
  agent.get(`${base}/state`, (ctx) => {
    const memory = ctx.state.memory;
    return ok({
      device_id: thisDevice,
      execution_supported: true,
      control_plane_error: "",
      telemetry: memory.telemetry,
      hooks: memoryHooks,
      policy: memoryPolicy,
      recent_runs: memory.runs.slice(0, 10),
      active_job: memory.activeJobId ? memory.jobs.get(memory.activeJobId) : null,
    });
  });
  agent.post(`${base}/jobs`, startMemoryJob);
  agent.get(`${base}/jobs/:jobId`, memoryJob);
}

// Battery optimizer.

function startBatteryJob(ctx) {
  const body = requireObject(ctx.json());
  const dryRun = field(body, "dry_run", "boolean", { required: true });
  const job = ctx.createJob("battery-optimizer");
  ctx.state.battery.jobs.set(job.id, {
    dryRun,
    allowSuspension: field(body, "allow_process_suspension", "boolean") === true,
    report: field(body, "report_results", "boolean") === true,
    outcome: null,
  });
  return { status: 202, json: { job_id: job.id } };
}

/** What a finished job did, decided once; a live run under a paused policy fails. */
function batteryJobOutcome(state, record) {
  if (record.outcome) return record.outcome;
  const battery = state.battery;
  const base = {
    dry_run: record.dryRun,
    requested_actions: batteryActions.length,
    evaluation: { estimated_savings_percent: 14 },
    telemetry: battery.telemetry,
    completed_at: isoNow(),
  };
  if (!record.dryRun && battery.policy.value.enabled !== true) {
    record.outcome = {
      ...base,
      status: "failed",
      applied_count: 0,
      skipped_count: 0,
      failed_count: batteryActions.length,
      error: "Battery Optimizer policy is paused for this account.",
      results: [],
    };
    return record.outcome;
  }
  // Pausing background sync suspends a process, which only a live run that allows it may do.
  const results = batteryActions.map((action, index) => ({
    title: action.title,
    detail: action.reason,
    status: record.dryRun ? "recommended" : index === 0 && !record.allowSuspension ? "skipped" : "applied",
  }));
  const count = (status) => results.filter((result) => result.status === status).length;
  record.outcome = {
    ...base,
    status: "completed",
    applied_count: count("applied"),
    skipped_count: count("skipped"),
    failed_count: 0,
    error: "",
    results,
  };
  if (record.report)
    battery.executions.unshift({
      id: nextId(state, "bex"),
      device_id: thisDevice,
      created_at: record.outcome.completed_at,
      status: "applied",
      score: 86,
      risk_level: "low",
      trigger: "on_demand",
      estimated_savings_percent: 14,
      evaluation: { actions: batteryActions },
    });
  return record.outcome;
}

function batteryJob(ctx) {
  const record = ctx.state.battery.jobs.get(ctx.params.jobId);
  const job = record && ctx.pollJob(ctx.params.jobId);
  if (!job) throw notFound("job_not_found", `no battery optimizer job ${ctx.params.jobId}`);
  if (!finished(job))
    return ok({ job_id: job.id, status: "running", dry_run: record.dryRun, requested_actions: batteryActions.length });
  return ok({ job_id: job.id, ...batteryJobOutcome(ctx.state, record) });
}

function registerBatteryOptimizer(agent) {
  const base = "/v1/local-agent/device-optimization/battery-performance-optimizer";
  agent.get(`${base}/policy`, (ctx) => {
    const { version, updated_at, value } = ctx.state.battery.policy;
    return ok({ version, updated_at, policy: value });
  });
  agent.put(`${base}/policy`, (ctx) => {
    const body = requireObject(ctx.json());
    const policy = requireObject(field(body, "policy", "object", { required: true }), "`policy`");
    const record = commitVersion(ctx.state.battery.policy, field(body, "base_version", "integer"), () => policy);
    return ok({ version: record.version, updated_at: record.updated_at, policy: record.value });
  });
  agent.get(`${base}/telemetry`, (ctx) =>
    ok({ device_id: thisDevice, platform: "macos", collected_at: isoNow(), telemetry: ctx.state.battery.telemetry }),
  );
  agent.get(`${base}/executions`, (ctx) => {
    const status = ctx.query.get("status");
    const executions = ctx.state.battery.executions.filter((entry) => !status || entry.status === status);
    return ok({ executions: executions.slice(0, limitOf(ctx, 20)) });
  });
  agent.post(`${base}/jobs`, startBatteryJob);
  agent.get(`${base}/jobs/:jobId`, batteryJob);
}

export function register({ agent }) {
  registerStorageCleanup(agent);
  registerAppCacheCleaner(agent);
  registerMemoryCleaner(agent);
  registerBatteryOptimizer(agent);
}
