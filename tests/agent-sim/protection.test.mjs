// Scans, quarantine, exclusions, anti-malware, threat intelligence and ML verdicts of the
// simulated agent: state that changes the way the real agent's does.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const local = (path) => `/v1/local-agent${path}`;

describe("scan jobs", () => {
  test("a quick scan is queued, runs, and completes at the job default's third poll", async () => {
    const start = await agent("POST", local("/scan/quick"), { paths: [] });
    assert.equal(start.status, 200);
    assert.deepEqual(
      [start.json.scan_type, start.json.status, start.json.files_scanned, start.json.completed_at],
      ["quick", "queued", 0, null],
    );
    const polls = [];
    for (let round = 0; round < 3; round += 1)
      polls.push((await agent("GET", local(`/scan/jobs/${start.json.job_id}`))).json);
    assert.deepEqual(
      polls.map((job) => job.status),
      ["running", "running", "completed"],
    );
    assert.ok(polls[0].files_scanned < polls[1].files_scanned && polls[1].files_scanned < polls[2].files_scanned);
    assert.equal(polls[2].files_scanned, 1284);
    assert.equal(typeof polls[2].completed_at, "string");
  });

  test("a job told never to finish keeps running; unknown and non-scan job ids are 404", async () => {
    await sim.control.jobDefault(null);
    const start = await agent("POST", local("/scan/full"), {});
    for (let round = 0; round < 20; round += 1) {
      const job = await agent("GET", local(`/scan/jobs/${start.json.job_id}`));
      assert.equal(job.json.status, "running");
    }
    assert.equal((await agent("GET", local("/scan/jobs/job-nothing-9"))).status, 404);
    const job = await sim.control.handoff();
    assert.equal((await agent("GET", local(`/scan/jobs/${job.id}`))).json.error.code, "scan_job_not_found");
  });

  test("scan bodies must carry a list of paths", async () => {
    assert.equal((await agent("POST", local("/scan/quick"), { paths: "/" })).status, 400);
    assert.equal((await agent("POST", local("/scan/quick"), { paths: [3] })).status, 400);
  });
});

describe("quarantine and exclusions", () => {
  test("a restored item leaves the quarantine; restoring it again is 404", async () => {
    const before = (await agent("GET", local("/quarantine"))).json.items.map((item) => item.item_id);
    assert.deepEqual(before, ["q-1001", "q-1002"]);
    const restored = await agent("POST", local("/quarantine/q-1001/restore"), {});
    assert.deepEqual([restored.status, restored.json.status], [200, "restored"]);
    const after = (await agent("GET", local("/quarantine"))).json.items.map((item) => item.item_id);
    assert.deepEqual(after, ["q-1002"]);
    assert.equal((await agent("POST", local("/quarantine/q-1001/restore"), {})).status, 404);
  });

  test("the exclusion list is replaced whole; known paths keep their ids, repeats and blanks are refused or dropped", async () => {
    const first = await agent("PUT", local("/antivirus/exclusions"), { paths: ["~/Downloads", " /opt/tools "] });
    assert.deepEqual(
      first.json.items.map((item) => item.value),
      ["~/Downloads", "/opt/tools"],
    );
    const [downloads] = first.json.items;
    const second = await agent("PUT", local("/antivirus/exclusions"), { paths: ["/srv", "~/Downloads", "/srv"] });
    assert.deepEqual(
      second.json.items.map((item) => [item.value, item.id === downloads.id]),
      [
        ["/srv", false],
        ["~/Downloads", true],
      ],
    );
    assert.equal((await agent("PUT", local("/antivirus/exclusions"), { paths: ["  "] })).status, 400);
    assert.deepEqual((await agent("GET", local("/antivirus/exclusions"))).json, second.json);
  });
});

describe("anti-malware", () => {
  const evaluation = (overrides = {}) => ({
    device_id: "desktop-primary",
    idempotency_key: "key-1",
    scan_mode: "on_demand",
    artifact: { type: "file", sha256: "0".repeat(64), name: "a.scr", size_bytes: 10, reputation: "suspicious" },
    behavior: {
      unsigned_binary: true,
      c2_beaconing: true,
      mass_file_modifications: 48,
      outbound_connection_count: 7,
      dns_entropy_score: 0.84,
    },
    telemetry: { submitted_from: "desktop_suite" },
    ...overrides,
  });

  test("an evaluation is scored, listed first, and replayed for the same idempotency key", async () => {
    const created = await agent("POST", local("/anti-malware/scan/evaluate"), evaluation());
    assert.equal(created.status, 200);
    assert.equal(created.json.idempotent_replay, false);
    assert.equal(created.json.assessment.verdict, "malicious");
    assert.equal(created.json.assessment.malware_family, "trojan");
    const replay = await agent("POST", local("/anti-malware/scan/evaluate"), evaluation());
    assert.equal(replay.json.idempotent_replay, true);
    assert.equal(replay.json.scan_id, created.json.scan_id);
    const listed = await agent("GET", local("/anti-malware/scans?limit=1"));
    assert.deepEqual(
      listed.json.scans.map((scan) => scan.scan_id),
      [created.json.scan_id],
    );
    const clean = await agent(
      "POST",
      local("/anti-malware/scan/evaluate"),
      evaluation({
        idempotency_key: "key-2",
        artifact: { type: "file", sha256: "1".repeat(64), name: "b", size_bytes: 0, reputation: "trusted" },
        behavior: {},
      }),
    );
    assert.equal(clean.json.assessment.verdict, "clean");
  });

  test("evaluations with a bad digest, a negative size or an unknown mode are refused", async () => {
    for (const body of [
      evaluation({ artifact: { type: "file", sha256: "ABC", name: "a", size_bytes: 1, reputation: "unknown" } }),
      evaluation({
        artifact: { type: "file", sha256: "0".repeat(64), name: "a", size_bytes: -1, reputation: "unknown" },
      }),
      evaluation({ scan_mode: "sometimes" }),
    ]) {
      assert.equal((await agent("POST", local("/anti-malware/scan/evaluate"), body)).status, 400);
    }
  });
});

describe("threat intelligence", () => {
  const intel = (path) => local(`/threat-intelligence${path}`);

  test("a sync inside the cool-down is rate limited unless forced, and moves the feed's state", async () => {
    const synced = await agent("POST", intel("/feed/sync"), { force: false });
    assert.equal(synced.status, 200);
    assert.deepEqual(synced.json.result, { inserted: 12, updated: 34, removed: 2 });
    assert.equal(synced.json.state.last_indicator_count, 1436);
    const limited = await agent("POST", intel("/feed/sync"), { force: false });
    assert.equal(limited.status, 429);
    assert.equal(limited.json.error.code, "rate_limited");
    assert.match(limited.json.error.message, /cooling down/);
    assert.ok(Number(limited.headers.get("retry-after")) > 0);
    assert.equal((await agent("POST", intel("/feed/sync"), { force: true })).status, 200);
    const feed = (await agent("GET", intel("/feed"))).json.feed;
    assert.equal(feed.state.last_indicator_count, 1446);
  });

  test("artifact verification is cached unless a refresh is forced", async () => {
    const verify = async (force) => (await agent("POST", intel("/artifacts/verify"), { force_refresh: force })).json;
    assert.equal((await verify(false)).cached, false);
    assert.equal((await verify(false)).cached, true);
    assert.equal((await verify(true)).cached, false);
  });
});

describe("machine-learning verdicts", () => {
  test("explanations honour the limit; feedback needs a known token and a known action", async () => {
    const items = async (query) => (await agent("GET", local(`/threat/ml/explanations${query}`))).json.items;
    assert.equal((await items("?limit=2")).length, 2);
    assert.equal((await items("?limit=0")).length, 1);
    const [first] = await items("");
    const feedback = (body) => agent("POST", local("/threat/ml/feedback"), body);
    const base = { feedback_token: first.feedback_token, model_family: first.model_family, source: "desktop_suite" };
    const review = await feedback({ ...base, action: "request_review" });
    assert.deepEqual([review.status, review.json.queued_review], [200, true]);
    assert.equal((await feedback({ ...base, action: "dismiss" })).json.queued_review, false);
    assert.equal((await feedback({ ...base, action: "shrug" })).status, 400);
    assert.equal((await feedback({ ...base, action: "dismiss", feedback_token: "nope" })).status, 404);
    const states = await sim.control.state();
    assert.deepEqual(
      states["ml-verdicts"].feedback.map((entry) => entry.action),
      ["request_review", "dismiss"],
    );
  });
});
