import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const incident = (id, action, body) => agent("POST", `/v1/local-agent/ransomware/incidents/${id}/${action}`, body);
const statusOf = async (id) =>
  (await agent("GET", "/v1/local-agent/ransomware/incidents")).json.incidents.find((entry) => entry.id === id).status;

test("a restore-protected incident recovers only with plan, snapshot and two different approvers", async () => {
  const id = "rw-inc-7f3a9c21";
  const recover = (body) => incident(id, "recover", { restore_plan_id: "p", snapshot_id: "s", ...body });
  assert.equal((await recover({ approved_by: ["ops", "ops"] })).json.error.code, "dual_approval_required");
  assert.equal((await recover({ snapshot_id: " ", approved_by: ["a", "b"] })).json.error.code, "restore_plan_required");
  assert.equal(await statusOf(id), "investigating");
  assert.equal((await incident(id, "contain", { reason: null, actions: ["isolate"] })).status, 200);
  assert.equal((await recover({ approved_by: ["a", "b"] })).status, 200);
  assert.equal(await statusOf(id), "recovering");
  assert.equal((await incident(id, "resolve", { resolution_note: null, restore_validated: false })).status, 422);
  assert.equal((await incident(id, "resolve", { resolution_note: "ok", restore_validated: true })).status, 200);
  assert.equal(await statusOf(id), "resolved");
  assert.equal((await incident(id, "contain", { actions: [] })).status, 409);
  assert.equal((await incident("rw-none", "contain", { actions: [] })).status, 404);
});

test("open threat incidents follow the status and limit of the query", async () => {
  const list = async (query) =>
    (await agent("GET", `/v1/local-agent/threats/incidents${query}`)).json.incidents.map((entry) => entry.id);
  assert.deepEqual(await list("?status=open&limit=12"), ["ti-inc-4410", "ti-inc-5521"]);
  assert.deepEqual(await list("?limit=1"), ["ti-inc-4410"]);
});

test("a launch waits on its checkpoints, a repeated key replays it, and the last decision completes it", async () => {
  const executions = "/v1/local-agent/incident-response/executions";
  const launch = { incident_id: "ti-inc-4410", priority: "high", dry_run: false, idempotency_key: "k-1" };
  const started = await agent("POST", executions, launch);
  assert.equal(started.status, 201);
  assert.equal(started.json.execution.status, "awaiting_manual");
  assert.equal(started.json.idempotent_replay, false);
  const replay = await agent("POST", executions, launch);
  assert.deepEqual([replay.json.execution.id, replay.json.idempotent_replay], [started.json.execution.id, true]);

  const id = started.json.execution.id;
  const waiting = started.json.actions.find((action) => action.status === "awaiting_manual");
  const resolve = (actionRunId, decision) =>
    agent("POST", `${executions}/${id}/actions/${actionRunId}/resolve`, { decision, note: null });
  assert.equal((await resolve(waiting.id, "maybe")).status, 400);
  const done = await resolve(waiting.id, "approve");
  assert.equal(done.json.execution.status, "completed");
  assert.ok(done.json.actions.every((action) => action.status === "completed"));
  assert.equal(done.json.events[0].event_type, "execution_completed");
  assert.equal((await resolve(waiting.id, "approve")).status, 409);
  const listed = (await agent("GET", `${executions}?limit=12`)).json.executions;
  assert.equal(listed[0].id, id);
  assert.equal(
    (await agent("POST", executions, { ...launch, idempotency_key: "k-2", incident_id: "ti-none" })).status,
    404,
  );
});

test("a failed checkpoint fails the execution", async () => {
  const executions = "/v1/local-agent/incident-response/executions";
  const seeded = (await agent("GET", `${executions}?limit=12`)).json.executions.find(
    (e) => e.status === "awaiting_manual",
  );
  const detail = (await agent("GET", `${executions}/${seeded.id}`)).json;
  const waiting = detail.actions.filter((action) => action.status === "awaiting_manual");
  assert.equal(waiting.length, 2);
  const resolve = (action, decision) =>
    agent("POST", `${executions}/${seeded.id}/actions/${action.id}/resolve`, { decision });
  assert.equal((await resolve(waiting[0], "fail")).json.execution.status, "awaiting_manual");
  assert.equal((await resolve(waiting[1], "skip")).json.execution.status, "failed");
});
