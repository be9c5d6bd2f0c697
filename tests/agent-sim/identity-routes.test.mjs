// The simulated password manager, breach protection and cloud backup routes: step-up checks,
// versions, transitions, idempotency and limits, as the interface relies on them.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";
import { OTHER_DEVICE_ID } from "./routes/backup.mjs";
import { STEP_UP_HEADER } from "./routes/vault.mjs";

const sim = useSharedSimulator();

const agent = (method, path, body, headers) => httpCall(sim.agentUrl, method, path, body, { headers });
const code = (reply) => [reply.status, reply.json?.error?.code];
const vault = "/v1/local-agent/password-manager";
const breach = "/v1/local-agent/identity-risk/breach-protection";
const backup = "/v1/local-agent/resilience/cloud-backup";

async function stepUp(operations, maxUses = 5) {
  const reply = await agent("POST", `${vault}/step-up/session`, { operations, max_uses: maxUses });
  assert.equal(reply.status, 201);
  return reply.json.session.token;
}

describe("password manager", () => {
  test("a reveal needs a live session covering it, and spends one use of it", async () => {
    const reveal = (token) =>
      agent(
        "POST",
        `${vault}/entries/pm-entry-1/reveal`,
        { reason: null },
        token === undefined ? {} : { [STEP_UP_HEADER]: token },
      );
    assert.deepEqual(code(await reveal()), [401, "step_up_required"]);
    assert.deepEqual(code(await reveal("pmsu-unknown")), [401, "step_up_invalid"]);
    assert.deepEqual(code(await reveal(await stepUp(["rotate_keys"]))), [403, "step_up_scope"]);
    const token = await stepUp(["reveal"], 1);
    const revealed = await reveal(token);
    assert.equal(revealed.status, 200);
    assert.deepEqual(revealed.json.secret, {
      username: "finance@example.com",
      password: "Winter-Ledger-42",
      notes: "Shared with the accounts team.",
    });
    assert.equal(revealed.json.entry.username_mask, "f\u2022\u2022\u2022@example.com");
    assert.deepEqual(code(await reveal(token)), [401, "step_up_exhausted"]);
  });

  test("a rotation with an empty token is refused; with one it rotates in batches", async () => {
    assert.deepEqual(code(await agent("POST", `${vault}/keys/rotate`, { limit: 5 }, { [STEP_UP_HEADER]: "" })), [
      401,
      "step_up_required",
    ]);
    const token = await stepUp(["rotate_keys"]);
    const rotate = (limit) => agent("POST", `${vault}/keys/rotate`, { limit }, { [STEP_UP_HEADER]: token });
    assert.deepEqual((await rotate(1)).json, { rotated: 1, remaining: 1, sync_cursor: 3 });
    assert.deepEqual((await rotate(10)).json, { rotated: 1, remaining: 0, sync_cursor: 4 });
    assert.deepEqual((await rotate(10)).json, { rotated: 2, remaining: 0, sync_cursor: 6 });
  });

  test("passwords are kept exactly; stale versions are refused; the change feed follows", async () => {
    const created = await agent("POST", `${vault}/entries`, {
      site_name: "Bank",
      site_url: "https://login.bank.test",
      username: "jo",
      password: "  spaced  ",
      notes: null,
      tags: ["money"],
    });
    assert.equal(created.status, 201);
    const { id } = created.json.entry;
    const revealed = await agent(
      "POST",
      `${vault}/entries/${id}/reveal`,
      {},
      { [STEP_UP_HEADER]: await stepUp(["reveal"]) },
    );
    assert.equal(revealed.json.secret.password, "  spaced  ");
    assert.deepEqual(code(await agent("PUT", `${vault}/entries/${id}`, { base_version: 7, password: "x" })), [
      409,
      "version_conflict",
    ]);
    assert.equal(
      (await agent("PUT", `${vault}/entries/${id}`, { base_version: 1, site_url: null })).json.entry.site_origin,
      null,
    );
    assert.deepEqual(code(await agent("DELETE", `${vault}/entries/${id}`, { base_version: 1 })), [
      409,
      "version_conflict",
    ]);
    assert.equal((await agent("DELETE", `${vault}/entries/${id}`, { base_version: null })).status, 200);
    assert.deepEqual(code(await agent("POST", `${vault}/entries`, { site_name: "x", username: "y", password: "" })), [
      400,
      "invalid_request",
    ]);

    // The entry is gone, so every change of it comes without its record.
    const feed = await agent("GET", `${vault}/sync/changes?cursor=2&limit=10&include_secrets=false`);
    assert.deepEqual(
      feed.json.changes.map((change) => [change.cursor, change.event_type, change.entry_version, change.entry]),
      [
        [3, "create", 1, null],
        [4, "update", 2, null],
        [5, "delete", 3, null],
      ],
    );
    assert.equal(feed.json.next_cursor, 5);
    assert.deepEqual(code(await agent("GET", `${vault}/sync/changes?include_secrets=true`)), [401, "step_up_required"]);
    const token = await stepUp(["sync_secrets"]);
    const secrets = await agent("GET", `${vault}/sync/changes?cursor=0&limit=1&include_secrets=true`, undefined, {
      [STEP_UP_HEADER]: token,
    });
    assert.equal(secrets.json.changes[0].secret.password, "Winter-Ledger-42");
  });

  test("autofill matches the host and its subdomains; passwords only with a session", async () => {
    const lookup = (body, headers) => agent("POST", `${vault}/autofill/lookup`, body, headers);
    const plain = await lookup({ origin: "example.com", limit: 8, include_password: false });
    assert.deepEqual(
      plain.json.matches.map((match) => [match.site_name, "password" in match]),
      [["Payroll dashboard", false]],
    );
    assert.deepEqual(code(await lookup({ origin: "example.com", include_password: true })), [401, "step_up_required"]);
    const token = await stepUp(["autofill_password"]);
    const full = await lookup({ origin: "payroll.example.com", include_password: true }, { [STEP_UP_HEADER]: token });
    assert.equal(full.json.matches[0].password, "Winter-Ledger-42");
    assert.deepEqual((await lookup({ origin: "example.org" })).json.matches, []);
  });
});

describe("breach protection", () => {
  const signIn = () =>
    agent("POST", "/v1/local-agent/session/authenticate", { email: "jo@example.test", password: "pw" });

  test("lists need a session and follow status and limit", async () => {
    assert.deepEqual(code(await agent("GET", `${breach}/compromises?status=all&limit=40`)), [401, "unauthenticated"]);
    await signIn();
    assert.equal((await agent("GET", `${breach}/compromises?status=all&limit=40`)).json.findings.length, 3);
    assert.deepEqual(
      (await agent("GET", `${breach}/compromises?status=open`)).json.findings.map((finding) => finding.id),
      ["bf-open-1"],
    );
    assert.equal((await agent("GET", `${breach}/rotation-prompts?limit=1`)).json.prompts.length, 1);
    assert.deepEqual(code(await agent("GET", `${breach}/rotation-prompts?status=late`)), [400, "invalid_request"]);
  });

  test("prompt actions move along their transitions; completing resolves the finding", async () => {
    await signIn();
    const act = (id, action) => agent("POST", `${breach}/rotation-prompts/${id}/action`, { action });
    assert.deepEqual(code(await act("rp-streaming", "acknowledge")), [409, "prompt_not_actionable"]);
    assert.equal((await act("rp-payroll", "acknowledge")).json.prompt.status, "acknowledged");
    assert.equal((await act("rp-payroll", "complete")).json.prompt.status, "completed");
    assert.deepEqual(code(await act("rp-payroll", "dismiss")), [409, "prompt_not_actionable"]);
    assert.deepEqual(code(await act("rp-payroll", "escalate")), [400, "invalid_request"]);
    assert.deepEqual(code(await act("rp-none", "dismiss")), [404, "prompt_not_found"]);
    const findings = (await agent("GET", `${breach}/compromises`)).json.findings;
    assert.equal(findings.find((finding) => finding.id === "bf-open-1").status, "resolved");
  });
});

describe("cloud backup", () => {
  const snapshotBody = (key, extra = {}) => ({
    device_id: "desktop-webkit-test",
    scope: "critical_user_data",
    label: "Nightly",
    data: { captured_at: "now" },
    metadata: {},
    idempotency_key: key,
    ...extra,
  });

  test("a repeated idempotency key replays the first answer instead of creating again", async () => {
    const first = await agent("POST", `${backup}/snapshots`, snapshotBody("k-1"));
    const again = await agent("POST", `${backup}/snapshots`, snapshotBody("k-1"));
    assert.equal(first.status, 201);
    assert.equal(again.json.idempotent_replay, true);
    assert.equal(again.json.snapshot.id, first.json.snapshot.id);
    const listed = (await agent("GET", `${backup}/snapshots`)).json.snapshots;
    assert.deepEqual(
      listed.map((snapshot) => snapshot.device_id),
      ["desktop-webkit-test", OTHER_DEVICE_ID],
    );
  });

  test("restore jobs run until the job list has been read; a deleted snapshot cannot be restored", async () => {
    await sim.control.jobDefault(2);
    const { id } = (await agent("POST", `${backup}/snapshots`, snapshotBody("k-2"))).json.snapshot;
    const restore = (key) =>
      agent("POST", `${backup}/restores`, {
        snapshot_id: id,
        mode: "verify_only",
        target_device_id: "desktop-webkit-test",
        reason: "check",
        idempotency_key: key,
      });
    assert.equal((await restore("r-1")).json.job.status, "running");
    const statuses = async () =>
      (await agent("GET", `${backup}/jobs`)).json.jobs.map((job) => `${job.type}:${job.status}`);
    assert.deepEqual((await statuses()).slice(0, 2), ["verify:completed", "backup:completed"]);
    assert.equal(
      (await agent("DELETE", `${backup}/snapshots/${id}`, { reason: "old", idempotency_key: "d-1" })).status,
      200,
    );
    assert.deepEqual(code(await restore("r-2")), [409, "snapshot_unavailable"]);
    assert.deepEqual(
      code(await agent("DELETE", `${backup}/snapshots/${id}`, { reason: "old", idempotency_key: "d-2" })),
      [409, "snapshot_deleted"],
    );
  });

  test("the policy's size limit, the submission limit and policy checks", async () => {
    const policy = {
      provider: "internal_encrypted_vault",
      bucket: "b",
      region: "r",
      retention_days: 1,
      immutable_hours: 0,
      max_snapshot_bytes: 16384,
    };
    assert.deepEqual(code(await agent("PUT", `${backup}/policy`, { ...policy, provider: "gcs" })), [
      400,
      "invalid_request",
    ]);
    assert.deepEqual(code(await agent("PUT", `${backup}/policy`, { ...policy, max_snapshot_bytes: 100 })), [
      400,
      "invalid_request",
    ]);
    assert.equal((await agent("PUT", `${backup}/policy`, policy)).json.version, 2);
    const big = snapshotBody("big", { data: { blob: "x".repeat(20000) } });
    assert.deepEqual(code(await agent("POST", `${backup}/snapshots`, big)), [413, "snapshot_too_large"]);
    const replies = [];
    for (let n = 0; n < 6; n++)
      replies.push((await agent("POST", `${backup}/snapshots`, snapshotBody(`n-${n}`))).status);
    assert.deepEqual(replies, [201, 201, 201, 201, 201, 429]);
  });
});
