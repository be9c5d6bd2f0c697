import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const diagnostics = "/v1/local-agent/device-diagnostics";
const assistant = "/v1/local-agent/assistant";

test("a diagnostics run is scored from its checks, replays by key, and opens one case per key", async () => {
  const checks = [
    { check_id: "route.connection", status: "warn", severity: "medium", summary: "Desktop route is idle." },
    { check_id: "security.killswitch", status: "fail", severity: "critical", summary: "Kill switch is disabled." },
    { check_id: "security.dns", status: "pass", severity: "low", summary: "DNS protection is active." },
  ];
  const first = await agent("POST", `${diagnostics}/runs`, { idempotency_key: "k-1", device_id: "d", checks });
  const { run } = first.json;
  assert.deepEqual(
    [run.status, run.health_score, run.check_totals, run.findings.map((f) => f.code), Boolean(run.incident_id)],
    [
      "degraded",
      84,
      { pass: 1, warn: 1, fail: 1, error: 0, skip: 0 },
      ["route.connection", "security.killswitch"],
      true,
    ],
  );
  const replay = await agent("POST", `${diagnostics}/runs`, { idempotency_key: "k-1", device_id: "d", checks: [] });
  assert.deepEqual([replay.json.idempotent_replay, replay.json.run.id], [true, run.id]);
  assert.deepEqual(
    (await agent("GET", `${diagnostics}/runs`)).json.runs.map((r) => r.id),
    [run.id, "diag-run-0000"],
  );
  const opened = await agent("POST", `${diagnostics}/runs/${run.id}/support-case`, {
    idempotency_key: "c",
    summary: "s",
  });
  const again = await agent("POST", `${diagnostics}/runs/${run.id}/support-case`, {
    idempotency_key: "c",
    summary: "s",
  });
  assert.equal(again.json.case.case_reference, opened.json.case.case_reference);
  assert.match(opened.json.case.case_reference, /^WRD-\d{4}-0001$/);
  const unknown = await agent("POST", `${diagnostics}/runs/nope/support-case`, { idempotency_key: "c" });
  assert.deepEqual([unknown.status, unknown.json.error.code], [404, "diagnostics_run_not_found"]);
});

test("an opening message stages an approval; a decision settles its receipt once", async () => {
  const created = await agent("POST", `${assistant}/sessions`, { title: "Lane", opening_message: "Brief me" });
  const [approval] = created.json.approvals;
  assert.deepEqual(
    [created.json.runs.length, approval.status, created.json.receipts[0].status],
    [1, "pending", "awaiting_approval"],
  );
  const unread = (await agent("GET", `${assistant}/notifications?limit=8`)).json.notifications.filter(
    (note) => note.status === "unread",
  );
  assert.deepEqual(
    unread.map((note) => note.approval_id),
    [approval.id, null],
  );
  const decide = (id, decision) => agent("POST", `${assistant}/approvals/${id}/decision`, { decision });
  assert.equal((await decide(approval.id, "approved")).json.approval.status, "approved");
  const detail = (await agent("GET", `${assistant}/sessions/${created.json.session.id}`)).json;
  assert.deepEqual([detail.receipts[0].status, typeof detail.receipts[0].completed_at], ["completed", "string"]);
  assert.equal((await decide(approval.id, "rejected")).status, 409);
  const gone = await decide("approval-9999", "approved");
  assert.deepEqual([gone.status, gone.json.error.code], [404, "approval_not_found"]);
  const blank = await agent("POST", `${assistant}/sessions/${created.json.session.id}/messages`, { content: "  " });
  assert.equal(blank.status, 400);
});
