import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const dlp = "/v1/local-agent/data-protection/dlp";

const riskyUpload = (key) => ({
  idempotency_key: key,
  transfers: [
    {
      id: "t-1",
      action: "upload",
      sensitivity: "restricted",
      destination: { type: "domain", value: "drop.example.net", trust: "external" },
      context: {
        managed_device: true,
        encrypted_channel: false,
        approved_destination: false,
        contains_pii: true,
        contains_credentials: false,
        contains_source_code: true,
        actor_risk: 76,
        bytes: 786432,
      },
      metadata: {},
    },
  ],
});

test("the policy is versioned: a stale edit is refused, versions list newest first, a rollback adds a version", async () => {
  const read = (await agent("GET", `${dlp}/policy`)).json;
  assert.equal(read.version, 6);
  assert.equal(read.policy.retention_days, 30);
  const changed = { ...read.policy, mode: "enforce" };
  assert.equal((await agent("PUT", `${dlp}/policy`, { base_version: read.version, policy: changed })).json.version, 7);
  assert.equal((await agent("PUT", `${dlp}/policy`, { base_version: read.version, policy: changed })).status, 409);
  const versions = (await agent("GET", `${dlp}/policy/versions?limit=12`)).json.versions;
  assert.deepEqual(
    versions.map((entry) => [entry.version, entry.is_current, entry.mode]),
    [
      [7, true, "enforce"],
      [6, false, "monitor"],
      [5, false, "monitor"],
      [4, false, "monitor"],
    ],
  );
  assert.equal(versions[1].allowlist_count, 2);
  assert.match(versions[0].policy_hash, /^[0-9a-f]{64}$/);
  const restored = (await agent("POST", `${dlp}/policy/rollback`, { base_version: 7, target_version: 4 })).json;
  assert.deepEqual([restored.version, restored.policy.hard_blocks.restricted_disallowed_actions], [8, ["usb_copy"]]);
  assert.equal((await agent("POST", `${dlp}/policy/rollback`, { base_version: 8, target_version: 99 })).status, 404);
});

test("incidents move from open to acknowledged to resolved, never back", async () => {
  const ids = async (query) => (await agent("GET", `${dlp}/incidents${query}`)).json.incidents.map((entry) => entry.id);
  assert.deepEqual(await ids("?limit=24&status=all"), ["dlp-inc-3001", "dlp-inc-3002", "dlp-inc-3003"]);
  assert.deepEqual(await ids("?limit=24&status=open"), ["dlp-inc-3001"]);
  const move = (id, status) => agent("POST", `${dlp}/incidents/${id}/status`, { status, note: "From a test." });
  assert.equal((await move("dlp-inc-3001", "acknowledged")).json.incident.status, "acknowledged");
  assert.equal((await move("dlp-inc-3001", "acknowledged")).status, 409);
  assert.equal((await move("dlp-inc-3001", "resolved")).json.incident.note, "From a test.");
  assert.equal((await move("dlp-inc-3003", "resolved")).status, 409);
  assert.equal((await move("dlp-inc-3002", "reopened")).status, 400);
  assert.equal((await move("dlp-inc-none", "resolved")).status, 404);
});

test("a risky upload warns in monitor mode, is blocked with a new incident in enforce mode, and replays by key", async () => {
  const monitored = (await agent("POST", `${dlp}/evaluate`, riskyUpload("k-1"))).json;
  assert.deepEqual([monitored.results[0].decision, monitored.results[0].severity], ["warn", "critical"]);
  assert.equal(monitored.idempotent_replay, false);
  const read = (await agent("GET", `${dlp}/policy`)).json;
  await agent("PUT", `${dlp}/policy`, { base_version: read.version, policy: { ...read.policy, mode: "enforce" } });
  const enforced = (await agent("POST", `${dlp}/evaluate`, riskyUpload("k-2"))).json;
  assert.deepEqual([enforced.results[0].decision, enforced.policy_version], ["block", 7]);
  const incidents = (await agent("GET", `${dlp}/incidents?status=open`)).json.incidents;
  assert.deepEqual(
    incidents.map((entry) => [entry.title, entry.decision]),
    [
      ["Restricted upload to drop.example.net", "block"],
      ["Source archive upload held", "quarantine"],
    ],
  );
  assert.equal((await agent("POST", `${dlp}/evaluate`, riskyUpload("k-1"))).json.idempotent_replay, true);
  const allowListed = riskyUpload("k-3");
  allowListed.transfers[0].destination = { type: "domain", value: "BOX.acme-corp.com", trust: "external" };
  assert.equal((await agent("POST", `${dlp}/evaluate`, allowListed)).json.results[0].decision, "allow");
});
