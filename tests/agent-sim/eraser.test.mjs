import assert from "node:assert/strict";
import { test } from "node:test";
import { MiB } from "./data/eraser-samples.mjs";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const runs = "/v1/local-agent/data-hygiene/secure-file-eraser/runs";
const jobs = "/v1/local-agent/data-hygiene/secure-erase/jobs";

let keys = 0;
const createRun = (mode, targets) =>
  agent("POST", runs, {
    device_id: "desktop-webkit-test",
    mode,
    algorithm: "balanced",
    passes: 1,
    trigger_source: "manual",
    idempotency_key: `test-${++keys}`,
    targets: targets.map(([path, size]) => ({ path, size_bytes: size, metadata: { source: "desktop_suite" } })),
  });

async function pollUntilDone(jobId) {
  for (let poll = 0; poll < 10; poll += 1) {
    const reply = (await agent("GET", `${jobs}/${jobId}`)).json;
    if (reply.status !== "running") return reply;
  }
  throw new Error("the job never ended");
}

test("a small erase is dispatched at once; its job's results complete the run and sign its report", async () => {
  const created = await createRun("erase", [
    ["/Users/t/Downloads/a.pdf", 3 * MiB],
    ["/Users/t/Desktop/Old", 5 * MiB],
    ["/System/Library/x", 1],
  ]);
  assert.equal(created.status, 200);
  const { run, execution, items } = created.json;
  assert.equal(run.status, "dispatched");
  assert.deepEqual(
    [run.summary.actionable_count, run.summary.skipped_count, run.summary.projected_overwrite_bytes],
    [2, 1, 8 * MiB],
  );
  assert.deepEqual(execution.targets, ["/Users/t/Downloads/a.pdf", "/Users/t/Desktop/Old"]);

  await sim.control.jobDefault(2);
  const job = (await agent("POST", jobs, { targets: execution.targets, mode: "balanced", passes: 1, dry_run: false }))
    .json;
  assert.deepEqual(await pollUntilDone(job.job_id), {
    job_id: job.job_id,
    status: "completed",
    progress: 100,
    failures: [],
    erased_targets: 2,
  });

  const sizes = Object.fromEntries(items.map((item) => [item.id, item.size_bytes]));
  const results = execution.items.map((item) => ({
    item_id: item.item_id,
    status: "erased",
    erased_bytes: sizes[item.item_id],
  }));
  const wrongToken = await agent("POST", `${runs}/${run.id}/results`, {
    dispatch_token: "nope",
    completed: true,
    items: results,
  });
  assert.equal(wrongToken.status, 403);
  const submitted = await agent("POST", `${runs}/${run.id}/results`, {
    dispatch_token: execution.dispatch_token,
    completed: true,
    items: results,
  });
  assert.equal(submitted.json.run.status, "completed");
  assert.equal(submitted.json.run.summary.erased_bytes, 8 * MiB);

  const report = (
    await agent("POST", `${runs}/${run.id}/report`, { format: "csv", include_items: true, include_metadata: false })
  ).json;
  assert.equal(report.manifest.run_id, run.id);
  assert.equal(report.manifest.item_count, 3);
  assert.match(report.csv, /^item_id,path_hint,decision,execution_status,size_bytes,erased_bytes\n/);
  assert.equal(report.payload.items[0].metadata, undefined);
  const listed = (await agent("GET", `${runs}?limit=1`)).json.runs;
  assert.deepEqual(
    listed.map((entry) => entry.id),
    [run.id],
  );
});

test("an erase above the approval threshold waits for a security admin; above the super admin's it is refused with 403", async () => {
  const blocked = (await createRun("erase", [["/Users/t/Movies/big.mov", 100 * MiB]])).json;
  assert.equal(blocked.run.status, "blocked");
  assert.equal(blocked.execution.dispatch_token, null);
  const approved = await agent("POST", `${runs}/${blocked.run.id}/approve`, { reason: "Reviewed." });
  assert.equal(approved.json.run.status, "dispatched");
  assert.equal(approved.json.execution.items.length, 1);
  assert.equal(approved.json.dispatch_token, approved.json.execution.dispatch_token);
  assert.equal((await agent("POST", `${runs}/${blocked.run.id}/approve`, { reason: "Again." })).status, 409);

  const huge = (await createRun("erase", [["/Users/t/disk.img", 2048 * MiB]])).json;
  const refused = await agent("POST", `${runs}/${huge.run.id}/approve`, { reason: "Reviewed." });
  assert.equal(refused.status, 403);
  assert.equal(refused.json.error.code, "forbidden");
  assert.equal((await agent("GET", `${runs}/${huge.run.id}`)).json.run.status, "blocked");
});

test("a job stops at a target named erase-fault and names only that one; a simulation dispatches nothing", async () => {
  await sim.control.jobDefault(1);
  const targets = ["/Users/t/one.txt", "/Users/t/erase-fault.bin", "/Users/t/three.txt"];
  const job = (await agent("POST", jobs, { targets, mode: "balanced", passes: 1, dry_run: false })).json;
  const ended = await pollUntilDone(job.job_id);
  assert.equal(ended.status, "failed");
  assert.deepEqual(
    ended.failures.map((failure) => failure.target),
    ["/Users/t/erase-fault.bin"],
  );
  assert.equal(ended.erased_targets, 1);
  assert.equal((await agent("GET", `${jobs}/job-unknown`)).status, 404);

  const simulation = (
    await createRun("dry_run", [
      ["/Users/t/.ssh/id_ed25519", 400],
      ["/usr/bin/true", 10],
    ])
  ).json;
  assert.equal(simulation.run.status, "completed");
  assert.deepEqual(simulation.execution.items, []);
  assert.deepEqual(simulation.run.summary.safeguards_triggered.sort(), [
    "high_risk_path_fragment",
    "protected_path_prefix",
  ]);
  const detail = (await agent("GET", `${runs}/${simulation.run.id}?item_limit=1`)).json;
  assert.equal(detail.items.length, 1);
  assert.equal(detail.items[0].decision, "review");
});

test("a repeated idempotency key replays the run; bad plans are refused", async () => {
  const body = {
    mode: "dry_run",
    algorithm: "balanced",
    passes: 1,
    idempotency_key: "same-key",
    targets: [{ path: "/Users/t/a", size_bytes: 1 }],
  };
  const first = (await agent("POST", runs, body)).json;
  const again = (await agent("POST", runs, body)).json;
  assert.equal(again.run.id, first.run.id);
  assert.equal(again.idempotent_replay, true);
  for (const change of [
    { targets: [{ path: "relative/a", size_bytes: 1 }] },
    { targets: [] },
    { passes: 8 },
    { mode: "shred" },
  ])
    assert.equal(
      (await agent("POST", runs, { ...body, idempotency_key: `bad-${++keys}`, ...change })).status,
      400,
      JSON.stringify(change),
    );
});
