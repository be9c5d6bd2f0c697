import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const firewall = "/v1/local-agent/network-security/firewall";
const idsIps = "/v1/local-agent/security-perimeter/ids-ips";

test.each ??= undefined;

for (const [name, base] of [
  ["firewall", firewall],
  ["IDS/IPS", idsIps],
]) {
  test(`${name} policy: a current base_version stores the policy as sent; a stale one gets 409 and changes nothing`, async () => {
    const read = (await agent("GET", `${base}/policy`)).json;
    const policy = { ...read.policy, enabled: false, unknown_member: { kept: true } };
    const saved = await agent("PUT", `${base}/policy`, { base_version: read.version, policy });
    assert.equal(saved.status, 200);
    assert.equal(saved.json.version, read.version + 1);
    assert.deepEqual((await agent("GET", `${base}/policy`)).json.policy, policy);

    const stale = await agent("PUT", `${base}/policy`, { base_version: read.version, policy: read.policy });
    assert.equal(stale.status, 409);
    assert.equal(stale.json.error.code, "version_conflict");
    assert.deepEqual((await agent("GET", `${base}/policy`)).json.policy, policy);
    assert.equal((await agent("PUT", `${base}/policy`, { base_version: read.version + 1 })).status, 400);
  });

  test(`${name} rollback: a new version holding the old value; stale bases and unknown targets are refused`, async () => {
    const { version } = (await agent("GET", `${base}/policy`)).json;
    const versions = (await agent("GET", `${base}/policy/versions`)).json.versions;
    assert.deepEqual(
      versions.map((entry) => entry.version),
      Array.from({ length: version }, (_, index) => index + 1),
    );
    assert.equal(
      (await agent("POST", `${base}/policy/rollback`, { base_version: version - 1, target_version: 1 })).status,
      409,
    );
    assert.equal(
      (await agent("POST", `${base}/policy/rollback`, { base_version: version, target_version: 99 })).status,
      404,
    );
    const rolled = await agent("POST", `${base}/policy/rollback`, { base_version: version, target_version: 1 });
    assert.equal(rolled.json.version, version + 1);
    const after = (await agent("GET", `${base}/policy/versions`)).json.versions;
    assert.equal(after.at(-1).policy_hash, after[0].policy_hash);
  });
}

test("firewall versions name the current one; an old version reads back whole", async () => {
  const versions = (await agent("GET", `${firewall}/policy/versions`)).json.versions;
  assert.deepEqual(
    versions.map((entry) => [entry.version, entry.is_current, entry.rule_count]),
    [
      [1, false, 2],
      [2, false, 3],
      [3, true, 4],
    ],
  );
  const old = await agent("GET", `${firewall}/policy/2`);
  assert.deepEqual(old.json.policy.default_action, { ingress: "block", egress: "block" });
  assert.equal((await agent("GET", `${firewall}/policy/9`)).status, 404);
  const summary = (await agent("GET", `${firewall}/summary`)).json;
  assert.ok(summary.recent_blocks.every((event) => event.decision === "block"));
});

test("IDS/IPS alerts move to acknowledged or resolved and the summary counts follow", async () => {
  const status = (id, value) => agent("POST", `${idsIps}/alerts/${id}/status`, { status: value });
  assert.equal((await status("ids-alert-311", "open")).status, 400);
  assert.equal((await status("ids-alert-000", "resolved")).status, 404);
  assert.equal((await status("ids-alert-311", "resolved")).json.alert.status, "resolved");
  const summary = (await agent("GET", `${idsIps}/summary`)).json;
  assert.deepEqual(summary.alert_status_counts, { open: 0, acknowledged: 1, resolved: 2 });
});
