// Jobs as a family uses them: a family registered by the test creates a job and polls it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { notFound, ok } from "./lib/envelope.mjs";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";
import { startSimulator } from "./server.mjs";

const scanFamily = {
  name: "scan-test",
  createState: () => ({ started: 0 }),
  register({ agent }) {
    agent.post("/v1/local-agent/scans", (ctx) => {
      ctx.state.started += 1;
      const job = ctx.createJob("scan", { result: { verdict: "clean" } });
      return { status: 202, json: { job_id: job.id, status: job.status } };
    });
    agent.get("/v1/local-agent/scans/:id", (ctx) => {
      const job = ctx.pollJob(ctx.params.id);
      if (!job) throw notFound("not_found", `no scan ${ctx.params.id}`);
      return ok({
        job_id: job.id,
        status: job.status,
        progress: job.progress,
        result: job.status === "completed" ? job.result : null,
      });
    });
  },
};

const sim = useSharedSimulator({ families: [scanFamily] });

async function pollStatuses(times) {
  const { json } = await httpCall(sim.agentUrl, "POST", "/v1/local-agent/scans", {});
  const statuses = [];
  for (let i = 0; i < times; i += 1) {
    statuses.push(
      (await httpCall(sim.agentUrl, "GET", `/v1/local-agent/scans/${encodeURIComponent(json.job_id)}`)).json.status,
    );
  }
  return statuses;
}

test("a job finishes after the default three polls and then stays finished", async () => {
  assert.deepEqual(await pollStatuses(4), ["running", "running", "completed", "completed"]);
});

test("the default for new jobs can be set: after one poll, or never", async () => {
  await sim.control.jobDefault(1);
  assert.deepEqual(await pollStatuses(2), ["completed", "completed"]);
  await sim.control.jobDefault(null);
  assert.ok((await pollStatuses(12)).every((s) => s === "running"));
});

test("a scenario job option scripts the jobs its route creates, and still lets the route answer", async () => {
  await sim.control.scenario({
    server: "agent",
    method: "POST",
    path: "/v1/local-agent/scans",
    job: { finishAfterPolls: 5 },
    times: 1,
  });
  assert.deepEqual(await pollStatuses(5), ["running", "running", "running", "running", "completed"]);
  assert.deepEqual(await pollStatuses(3), ["running", "running", "completed"]);
  assert.equal((await sim.control.state())["scan-test"].started, 2);
});

test("a scenario job option on the poll route re-scripts a job that already runs", async () => {
  const { json } = await httpCall(sim.agentUrl, "POST", "/v1/local-agent/scans", {});
  await sim.control.scenario({
    server: "agent",
    path: `/v1/local-agent/scans/${json.job_id}`,
    job: { finishAfterPolls: null },
  });
  for (let i = 0; i < 5; i += 1) {
    const poll = await httpCall(sim.agentUrl, "GET", `/v1/local-agent/scans/${json.job_id}`);
    assert.equal(poll.json.status, "running");
    assert.ok(poll.json.progress < 100);
  }
});

test("an unknown job answers 404 with the envelope", async () => {
  const reply = await httpCall(sim.agentUrl, "GET", "/v1/local-agent/scans/nope");
  assert.equal(reply.status, 404);
  assert.equal(reply.json.error.code, "not_found");
});

test("a family route that clashes with another family is refused at start", async () => {
  const clash = { name: "clash", register: ({ agent }) => agent.get("/v1/local-agent/status", () => ok({})) };
  await assert.rejects(startSimulator({ families: [clash] }), /clashes with \/v1\/local-agent\/status \(core\)/);
});
