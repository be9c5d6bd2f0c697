import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const wifi = "/v1/local-agent/network-security/wifi-security";
const hardening = "/v1/local-agent/hardening/vulnerabilities";

test("the trusted list of the policy decides each seen network's trust; a stale edit is refused", async () => {
  const trust = async () =>
    Object.fromEntries(
      (await agent("GET", `${wifi}/networks?limit=100`)).json.networks.map((n) => [n.ssid, n.trust_state]),
    );
  assert.equal((await trust())["Cafe Lumen"], "untrusted");
  const read = (await agent("GET", `${wifi}/policy`)).json;
  const policy = {
    ...read.policy,
    trusted_networks: [...read.policy.trusted_networks, { ssid: "cafe lumen", trust_state: "guest", notes: null }],
  };
  assert.equal((await agent("PUT", `${wifi}/policy`, { base_version: read.version, policy })).status, 200);
  assert.equal((await trust())["Cafe Lumen"], "guest");
  assert.equal((await trust())[""], "untrusted");
  assert.equal((await agent("PUT", `${wifi}/policy`, { base_version: read.version, policy: read.policy })).status, 409);
  const posture = (await agent("GET", `${wifi}/posture`)).json;
  assert.deepEqual(posture.summary, {
    known_networks: 6,
    trusted_networks: 2,
    risky_networks: 2,
    minimum_security: "wpa2",
  });
  assert.equal((await agent("GET", `${wifi}/policy`)).json.policy.roaming_profile, "balanced");
});

test("findings follow the status list, limit and offset; histories and the queue go with them", async () => {
  const ids = async (query) => (await agent("GET", `${hardening}/findings${query}`)).json.findings.map((f) => f.id);
  const active = await ids("?status=open%2Cin_progress%2Creopened&limit=20&offset=0");
  assert.deepEqual(active, ["vuln-openssl-3021", "vuln-safari-1187", "vuln-ssh-weak-kex"]);
  assert.deepEqual(await ids("?limit=1&offset=1"), ["vuln-safari-1187"]);
  const history = (await agent("GET", `${hardening}/findings/vuln-openssl-3021/history?limit=20`)).json;
  assert.deepEqual([history.finding_id, history.history.length], ["vuln-openssl-3021", 2]);
  assert.equal((await agent("GET", `${hardening}/findings/nope/history`)).status, 404);
  const queue = (await agent("GET", `${hardening}/remediation/queue?limit=12`)).json.queue;
  assert.deepEqual(
    queue.map((item) => item.priority_score),
    [96, 81, 55, 48],
  );
  const summary = (await agent("GET", `${hardening}/posture/summary`)).json.summary;
  assert.deepEqual([summary.open, summary.in_progress, summary.reopened, summary.overdue], [1, 1, 1, 1]);
});
