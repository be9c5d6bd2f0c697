import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const web = "/v1/local-agent/safe-web";

const editable = (policy) => {
  const { enforcement_mode, default_action, signal_sources, incident_disposition } = policy;
  return { enforcement_mode, default_action, signal_sources, incident_disposition };
};

test("a change holds only the four editable fields; the agent keeps the rest, refuses stale edits", async () => {
  const read = (await agent("GET", `${web}/policy`)).json;
  assert.deepEqual(read.pipeline, ["ioc_blocklist", "reputation_cache", "heuristic", "policy"]);
  assert.equal(read.runtime.idempotency_ttl_hours, 24);
  const monitor = { ...editable(read.policy), enforcement_mode: "monitor" };
  const tooMuch = await agent("PUT", `${web}/policy`, { base_version: read.version, policy: read.policy });
  assert.equal(tooMuch.status, 400);
  assert.match(tooMuch.json.error.message, /category_filters/);
  const changed = (await agent("PUT", `${web}/policy`, { base_version: read.version, policy: monitor })).json;
  assert.deepEqual([changed.version, changed.policy.enforcement_mode], [read.version + 1, "monitor"]);
  assert.deepEqual(changed.policy.category_filters, read.policy.category_filters);
  assert.equal((await agent("PUT", `${web}/policy`, { base_version: read.version, policy: monitor })).status, 409);
});

test("rules are upserted by scope and pattern and disabled by a POST without a body", async () => {
  const rule = {
    scope: "domain_exact",
    pattern: "Intranet.Example.com",
    action: "allow",
    priority: 100,
    enabled: true,
  };
  const created = (await agent("POST", `${web}/rules/upsert`, { rules: [rule] })).json.rules[0];
  assert.deepEqual([created.id, created.pattern], ["swr-105", "intranet.example.com"]);
  const again = (await agent("POST", `${web}/rules/upsert`, { rules: [{ ...rule, reason: "Again" }] })).json.rules[0];
  assert.equal(again.id, created.id);
  const disabled = await fetch(`${sim.agentUrl}${web}/rules/${created.id}/disable`, { method: "POST" });
  assert.equal((await disabled.json()).rule.enabled, false);
  const rules = (await agent("GET", `${web}/rules`)).json.rules;
  assert.equal(rules.filter((entry) => entry.pattern === "intranet.example.com").length, 1);
  assert.equal((await agent("POST", `${web}/rules/swr-999/disable`)).status, 404);
  assert.equal((await agent("POST", `${web}/rules/upsert`, { rules: [{ ...rule, scope: "everything" }] })).status, 400);
});

test("checks are decided by trust rules, the IOC blocklist and the lure heuristic; known request ids replay", async () => {
  const entries = [
    "https://wiki.acme-corp.com/start",
    "https://malware-drop.example.net/x",
    "https://account-verify.example.net/login",
    "plain.example.org",
  ].map((url, index) => ({ request_id: `desktop-1-${index + 1}`, url, referrer: null }));
  const checked = (await agent("POST", `${web}/evaluate`, { entries })).json;
  assert.deepEqual(
    checked.decisions.map((decision) => [decision.domain, decision.verdict, decision.source, decision.action]),
    [
      ["wiki.acme-corp.com", "clean", "policy", "allow"],
      ["malware-drop.example.net", "malicious", "ioc_blocklist", "block"],
      ["account-verify.example.net", "suspicious", "heuristic", "warn"],
      ["plain.example.org", "clean", "reputation_cache", "allow"],
    ],
  );
  assert.deepEqual([checked.total, checked.blocked, checked.warned, checked.allowed], [4, 1, 1, 2]);
  assert.equal(checked.decisions[0].matched_rule_scope, "domain_exact");
  assert.equal(checked.idempotent_replay, false);
  const replay = (await agent("POST", `${web}/evaluate`, { entries })).json;
  assert.equal(replay.idempotent_replay, true);
  const feed = (await agent("GET", `${web}/decisions`)).json.decisions;
  assert.equal(feed[0].domain, "plain.example.org");
  assert.equal(feed.length, 7);
  assert.equal((await agent("POST", `${web}/evaluate`, { entries: [] })).status, 400);
});
