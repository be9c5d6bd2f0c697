import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const calendar = "/v1/local-agent/secure-calendar";

const lure = {
  provider: "google_workspace",
  organizer_email: "alerts@rnicrosoft-security.com",
  organizer_reply_to: "verify@account-rnicrosoft.net",
  organizer_domain_authenticated: false,
  title: "URGENT: Verify your account immediately",
  description: "Login now.\n-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkq...\n-----END PRIVATE KEY-----",
  visibility: "public",
  attendees: [{ email: "cfo@acme-corp.com", role: "required", response_status: "needs_action", external: false }],
  links: [{ url: "https://rnicrosoft-login.com/verify", text: null }],
  metadata: { source: "desktop_suite", device_view: "Test Mac" },
};

test("policy changes are kept as sent; thresholds less than 10 apart and stale edits are refused", async () => {
  const read = (await agent("GET", `${calendar}/policy`)).json;
  const policy = { ...read.policy, thresholds: { warn: 40, block: 45 } };
  assert.equal((await agent("PUT", `${calendar}/policy`, { base_version: read.version, policy })).status, 400);
  const { retention_days: _kept, ...known } = read.policy;
  const changed = await agent("PUT", `${calendar}/policy`, {
    base_version: read.version,
    policy: { ...known, enabled: false },
  });
  assert.deepEqual(
    [changed.json.version, changed.json.policy.enabled, changed.json.policy.retention_days],
    [4, false, undefined],
  );
  assert.equal((await agent("PUT", `${calendar}/policy`, { base_version: read.version, policy: known })).status, 409);
  assert.equal((await agent("POST", `${calendar}/evaluate`, lure)).status, 409);
});

test("a look-alike lure with a leaked key is malicious with an incident, is recorded, and replays", async () => {
  const first = (await agent("POST", `${calendar}/evaluate`, lure)).json;
  assert.deepEqual(
    [first.idempotent_replay, first.result.verdict, first.result.recommended_action, first.result.risk_score],
    [false, "malicious", "block", 100],
  );
  assert.match(first.incident_id, /^inc-cal-\d{4}$/);
  assert.deepEqual(
    first.result.data_leak_findings.map((finding) => finding.type),
    ["private_key"],
  );
  assert.deepEqual(
    first.result.matched_signals.map((signal) => signal.category),
    ["spoofing", "look_alike", "spoofing", "social_engineering", "malicious_link", "data_leak"],
  );
  const events = (await agent("GET", `${calendar}/events`)).json.assessments;
  assert.equal(events.length, 3);
  assert.equal(events.at(-1).incident_id, first.incident_id);
  const again = (await agent("POST", `${calendar}/evaluate`, { ...lure, metadata: { device_view: "Other" } })).json;
  assert.equal(again.idempotent_replay, true);

  const internal = {
    ...lure,
    organizer_email: "it@acme-corp.com",
    organizer_reply_to: undefined,
    organizer_domain_authenticated: true,
    title: "Quarterly planning",
    description: undefined,
    links: [],
  };
  assert.deepEqual((await agent("POST", `${calendar}/evaluate`, internal)).json.result.verdict, "clean");
  for (const change of [{ organizer_email: "nobody" }, { title: "  " }, { provider: "pager" }])
    assert.equal(
      (await agent("POST", `${calendar}/evaluate`, { ...lure, ...change })).status,
      400,
      JSON.stringify(change),
    );
});
