import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const base = "/v1/local-agent/device-optimization";
const storage = `${base}/storage-cleanup`;
const appCache = `${base}/app-cache-cleaner`;
const memory = `${base}/memory-cleaner`;
const battery = `${base}/battery-performance-optimizer`;

/** Polls a job until it leaves "running"; returns the replies. */
async function pollToEnd(path) {
  const replies = [];
  for (let poll = 0; poll < 20; poll++) {
    const reply = await agent("GET", path);
    replies.push(reply.json);
    if (reply.json.status !== "running") return replies;
  }
  throw new Error(`${path} never finished`);
}

async function cleanupRun() {
  const { items } = (await agent("GET", `${storage}/recommendations?limit=200`)).json;
  const created = await agent("POST", `${storage}/runs`, {
    device_id: "desktop-primary",
    dry_run: false,
    trigger_source: "manual",
    candidates: items,
  });
  assert.equal(created.status, 201);
  return created.json;
}

test("a storage cleanup: the run dispatches what may go, a job deletes it, the results complete the run", async () => {
  const { run, execution } = await cleanupRun();
  assert.deepEqual(
    [run.summary.actionable_items, run.summary.review_items, run.summary.projected_reclaimed_bytes],
    [3, 1, 1.5 * 1024 * 1024],
  );
  const started = await agent("POST", `${storage}/jobs`, { run_id: run.id, dry_run: false, items: execution.items });
  const replies = await pollToEnd(`${storage}/jobs/${started.json.job_id}`);
  assert.deepEqual(
    replies.map((reply) => reply.status),
    ["running", "running", "completed"],
  );
  const { results } = replies.at(-1);
  const wrongToken = await agent("POST", `${storage}/runs/${run.id}/results`, {
    dispatch_token: "forged",
    completed: true,
    items: results,
  });
  assert.equal(wrongToken.status, 409);
  const submitted = await agent("POST", `${storage}/runs/${run.id}/results`, {
    dispatch_token: execution.dispatch_token,
    completed: true,
    items: results,
  });
  assert.deepEqual([submitted.json.run.status, submitted.json.run.summary.reclaimed_bytes], ["completed", 1572864]);
  const detail = (await agent("GET", `${storage}/runs/${run.id}`)).json;
  assert.deepEqual(
    detail.items.map((item) => item.execution_status),
    ["deleted", "deleted", "deleted", "not_executed"],
  );
  const left = (await agent("GET", `${storage}/recommendations`)).json;
  assert.deepEqual([left.items.length, left.summary.projected_reclaimed_bytes], [1, 0]);
  const runs = (await agent("GET", `${storage}/runs?limit=1&status=completed`)).json.runs;
  assert.deepEqual(
    runs.map((entry) => entry.id),
    [run.id],
  );
});

test("a second job over items already gone ends failed with a reason for each", async () => {
  const { run, execution } = await cleanupRun();
  await sim.control.jobDefault(0);
  const first = (await agent("POST", `${storage}/jobs`, { run_id: run.id, items: execution.items })).json;
  assert.equal((await agent("GET", `${storage}/jobs/${first.job_id}`)).json.status, "completed");
  const again = (await agent("POST", `${storage}/jobs`, { run_id: run.id, items: execution.items })).json;
  const reply = (await agent("GET", `${storage}/jobs/${again.job_id}`)).json;
  assert.equal(reply.status, "failed");
  assert.deepEqual(
    reply.failures.map((failure) => failure.reason),
    Array(3).fill("The file is no longer on this Mac."),
  );
  assert.equal((await agent("POST", `${storage}/jobs`, { run_id: "nope", items: [] })).status, 404);
});

test("a job the default says never finishes keeps running", async () => {
  await sim.control.jobDefault(null);
  const started = (await agent("POST", `${memory}/jobs`, { mode: "execute", target_reclaim_percent: 12 })).json;
  assert.equal(started.status, "running");
  for (let poll = 0; poll < 5; poll++)
    assert.equal((await agent("GET", `${memory}/jobs/${started.job_id}`)).json.status, "running");
  assert.equal((await agent("GET", `${memory}/state`)).json.active_job.job_id, started.job_id);
});

test("app caches: a plan stages deletions, its delete actions run as a job, the execution is recorded", async () => {
  const inventory = (await agent("GET", `${appCache}/inventory?limit=120`)).json;
  assert.equal(inventory.summary.total_entries, 4);
  const plan = (
    await agent("POST", `${appCache}/plan`, {
      endpoint_id: inventory.endpoint_id,
      platform: inventory.platform,
      dry_run: false,
      entries: inventory.entries,
    })
  ).json;
  assert.deepEqual(
    plan.actions.map((action) => action.decision),
    ["delete", "delete", "delete", "skip"],
  );
  const actions = plan.actions
    .filter((action) => action.decision === "delete")
    .map((action) => ({ action_id: action.id, path: action.metadata.path, path_hash: action.path_hash }));
  const pathless = await agent("POST", `${appCache}/jobs`, {
    plan_id: plan.plan_id,
    actions: [{ ...actions[0], path: " " }],
  });
  assert.equal(pathless.status, 400);
  await sim.control.jobDefault(1);
  const started = (await agent("POST", `${appCache}/jobs`, { plan_id: plan.plan_id, actions })).json;
  const job = (await agent("GET", `${appCache}/jobs/${started.job_id}`)).json;
  assert.deepEqual([job.status, job.freed_bytes], ["completed", plan.summary.estimated_reclaimable_bytes]);
  const executions = (await agent("GET", `${appCache}/executions?limit=1&endpoint_id=desktop-primary`)).json.executions;
  assert.deepEqual([executions[0].deleted_count, executions[0].freed_bytes], [3, job.freed_bytes]);
  assert.equal((await agent("GET", `${appCache}/executions?endpoint_id=elsewhere`)).json.executions.length, 0);
  assert.equal((await agent("GET", `${appCache}/inventory`)).json.summary.total_entries, 1);
});

test("memory: a simulation ends at once, a target above the maximum is blocked, an execution reclaims", async () => {
  const simulated = (await agent("POST", `${memory}/jobs`, { mode: "dry_run", target_reclaim_percent: 12 })).json;
  assert.equal(simulated.status, "simulated");
  assert.ok(simulated.actions.length > 0);
  const blocked = (await agent("POST", `${memory}/jobs`, { mode: "execute", target_reclaim_percent: 40 })).json;
  assert.deepEqual(
    [blocked.status, blocked.blocked_reasons],
    ["blocked", ["Target reclaim 40% is above the policy maximum of 25%."]],
  );
  assert.equal((await agent("POST", `${memory}/jobs`, { mode: "purge" })).status, 400);
  const before = (await agent("GET", `${memory}/state`)).json;
  const started = (await agent("POST", `${memory}/jobs`, { mode: "execute", target_reclaim_percent: null })).json;
  const done = (await pollToEnd(`${memory}/jobs/${started.job_id}`)).at(-1);
  assert.equal(done.status, "succeeded");
  assert.equal(done.after_telemetry.used_memory_bytes, before.telemetry.used_memory_bytes - done.actual_reclaim_bytes);
  const after = (await agent("GET", `${memory}/state`)).json;
  assert.equal(after.active_job, null);
  assert.deepEqual(
    after.recent_runs.slice(0, 3).map((run) => run.status),
    ["succeeded", "blocked", "simulated"],
  );
});

test("battery: a stale policy edit is refused; a live run under a paused policy fails; executions filter", async () => {
  const read = (await agent("GET", `${battery}/policy`)).json;
  const paused = { ...read.policy, enabled: false };
  assert.equal((await agent("PUT", `${battery}/policy`, { base_version: read.version, policy: paused })).status, 200);
  assert.equal((await agent("PUT", `${battery}/policy`, { base_version: read.version, policy: paused })).status, 409);
  const live = (await agent("POST", `${battery}/jobs`, { dry_run: false, allow_process_suspension: true })).json;
  const failed = (await pollToEnd(`${battery}/jobs/${live.job_id}`)).at(-1);
  assert.deepEqual([failed.status, failed.error], ["failed", "Battery Optimizer policy is paused for this account."]);
  const dry = (await agent("POST", `${battery}/jobs`, { dry_run: true, report_results: false })).json;
  const simulated = (await pollToEnd(`${battery}/jobs/${dry.job_id}`)).at(-1);
  assert.deepEqual([simulated.status, simulated.requested_actions, simulated.applied_count], ["completed", 3, 0]);
  const recommended = (await agent("GET", `${battery}/executions?limit=20&status=recommended`)).json.executions;
  assert.deepEqual(
    recommended.map((execution) => execution.id),
    ["bex-31"],
  );
  assert.equal((await agent("GET", `${battery}/executions?limit=1`)).json.executions.length, 1);
});

test("a live battery run that may not suspend processes skips that action and is recorded", async () => {
  const started = (
    await agent("POST", `${battery}/jobs`, { dry_run: false, allow_process_suspension: false, report_results: true })
  ).json;
  const done = (await pollToEnd(`${battery}/jobs/${started.job_id}`)).at(-1);
  assert.deepEqual([done.applied_count, done.skipped_count], [2, 1]);
  const [newest] = (await agent("GET", `${battery}/executions`)).json.executions;
  assert.deepEqual([newest.device_id, newest.status], ["desktop-primary", "applied"]);
});
