import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();

const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const summary = () => agent("GET", "/v1/local-agent/account/summary");
const signIn = () =>
  agent("POST", "/v1/local-agent/session/authenticate", { email: "jane@example.test", password: "pw" });

function assertEnvelope(reply, status, code) {
  assert.equal(reply.status, status);
  assert.deepEqual(Object.keys(reply.json), ["error"]);
  assert.deepEqual(Object.keys(reply.json.error), ["code", "message", "requestId"]);
  assert.equal(reply.json.error.code, code);
  assert.match(reply.json.error.requestId, /^req-\d+$/);
}

test("account summary answers 401 without a session, 200 after authenticate, 401 again after clear", async () => {
  assertEnvelope(await summary(), 401, "unauthenticated");
  const auth = await signIn();
  assert.deepEqual(auth.json, { status: "authenticated" });
  const account = await summary();
  assert.equal(account.status, 200);
  assert.equal(account.json.contact_email, "jane@example.test");
  assert.deepEqual((await agent("POST", "/v1/local-agent/session/clear")).json, { status: "cleared" });
  assertEnvelope(await summary(), 401, "unauthenticated");
});

test("authenticate refuses the rejected password, missing fields and bodies that are not JSON", async () => {
  assertEnvelope(
    await agent("POST", "/v1/local-agent/session/authenticate", { email: "a@b.test", password: "wrong-password" }),
    401,
    "invalid_credentials",
  );
  assertEnvelope(
    await agent("POST", "/v1/local-agent/session/authenticate", { email: "a@b.test" }),
    400,
    "invalid_request",
  );
  assertEnvelope(await agent("POST", "/v1/local-agent/session/authenticate", "not json"), 400, "invalid_request");
  assertEnvelope(await summary(), 401, "unauthenticated");
});

test("browser hand-off: started on the web side, the account appears at the third poll", async () => {
  const start = await httpCall(
    sim.gatewayUrl,
    "GET",
    `/api/auth/social/mobile/start/google?return_uri=${encodeURIComponent(`${sim.agentUrl}/v1/local-agent/session/handoff`)}`,
  );
  assert.equal(start.status, 200);
  assert.match(start.text, /href="http:\/\/127\.0\.0\.1:\d+\/v1\/local-agent\/session\/handoff"/);
  assert.deepEqual([(await summary()).status, (await summary()).status, (await summary()).status], [401, 401, 200]);
});

test("browser hand-off: a passkey start carries its e-mail; the browser returning completes it at once", async () => {
  await httpCall(sim.gatewayUrl, "GET", "/passkey/handoff?email=pat%40example.test&return_uri=x");
  await httpCall(sim.agentUrl, "GET", "/v1/local-agent/session/handoff");
  const account = await summary();
  assert.equal(account.status, 200);
  assert.equal(account.json.contact_email, "pat@example.test");
});

test("browser hand-off armed from the control port, finishing after one poll or never", async () => {
  await sim.control.handoff({ polls: 1, email: "ctl@example.test" });
  assert.equal((await summary()).json.contact_email, "ctl@example.test");
  await sim.control.reset();
  await sim.control.handoff({ polls: null });
  for (let i = 0; i < 6; i += 1) assert.equal((await summary()).status, 401);
});

test("connect needs a session; then status, metrics and disconnect follow the route", async () => {
  const request = {
    email: null,
    password: null,
    region: "ap-south",
    planTier: "pro",
    routeMode: "stealth",
    enable_killswitch: true,
    enable_dns: false,
  };
  assertEnvelope(await agent("POST", "/v1/local-agent/connect", request), 401, "session_required");
  await signIn();
  const connect = await agent("POST", "/v1/local-agent/connect", request);
  assert.deepEqual(connect.json, { status: "connected", node_id: "edge-ap-south-01", endpoint: "10.8.5.2:51820" });
  const status = (await agent("GET", "/v1/local-agent/status")).json;
  assert.deepEqual(Object.keys(status), [
    "connected",
    "node_id",
    "endpoint",
    "killswitch_enabled",
    "dns_enabled",
    "last_error",
    "last_connected_at",
  ]);
  assert.equal(status.connected, true);
  assert.equal(status.dns_enabled, false);
  assert.ok(!Number.isNaN(Date.parse(status.last_connected_at)));

  await agent("POST", "/v1/local-agent/connect", { ...request, region: "us-west" });
  assert.deepEqual((await agent("GET", "/metrics/summary")).json, {
    connected: true,
    killswitch_enabled: true,
    dns_enabled: false,
    reconnect_attempts: 1,
  });

  assert.deepEqual((await agent("POST", "/v1/local-agent/disconnect")).json, { status: "disconnected" });
  const after = (await agent("GET", "/v1/local-agent/status")).json;
  assert.equal(after.connected, false);
  assert.equal(after.node_id, null);
  assertEnvelope(
    await agent("POST", "/v1/local-agent/connect", { ...request, region: "moon" }),
    400,
    "invalid_request",
  );
});

test("a degrading route falls back to busier exits over the next status polls until it reconnects", async () => {
  const nodes = async (count) => {
    const seen = [];
    for (let i = 0; i < count; i++) seen.push((await agent("GET", "/v1/local-agent/status")).json.node_id);
    return seen;
  };
  await assert.rejects(sim.control.degrade(), /no connected route to degrade/);
  await signIn();
  await agent("POST", "/v1/local-agent/connect", { region: "eu-central" });
  await sim.control.degrade();
  assert.deepEqual(await nodes(4), ["gr-ath-01", "ng-los-01", "za-jnb-01", "za-jnb-01"]);
  await agent("POST", "/v1/local-agent/connect", { region: "eu-central" });
  assert.deepEqual(await nodes(2), ["edge-eu-central-01", "edge-eu-central-01"]);

  await sim.control.degrade(["in-bom-01"]);
  assert.deepEqual(await nodes(2), ["in-bom-01", "in-bom-01"]);
  await agent("POST", "/v1/local-agent/disconnect");
  assert.deepEqual(await nodes(1), [null]);
  await assert.rejects(sim.control.degrade(), /no connected route/);
  await agent("POST", "/v1/local-agent/connect", { region: "latam" });
  for (const bad of [[], [""], "za-jnb-01", [7]])
    await assert.rejects(sim.control.degrade(bad), /nodes must be a non-empty list of node ids/);
  await sim.control.reset();
  assert.equal((await sim.control.state()).core.degradation, null);
});

test("replies carry the members the program reads, in order", async () => {
  await sim.control.signIn("r@example.test");
  const cases = [
    [
      "/v1/local-agent/account/summary",
      [
        "subscription",
        "plan",
        "entitlements",
        "credit_balance_cents",
        "contact_email",
        "extension_profile",
        "sync_provider",
      ],
    ],
    [
      "/v1/local-agent/network-security/secure-dns/summary",
      [
        "version",
        "updated_at",
        "policy",
        "active_rule_count",
        "active_allow_rule_count",
        "active_block_rule_count",
        "doh_endpoint_count",
      ],
    ],
    ["/metrics/summary", ["connected", "killswitch_enabled", "dns_enabled", "reconnect_attempts"]],
    [
      "/v1/local-agent/profiles/catalog",
      ["generated_at", "default_expertise_level", "expertise_levels", "starter_profiles"],
    ],
    [
      "/v1/local-agent/onboarding",
      ["version", "current_step", "completed_at", "experience", "profile", "checklist", "recommendations", "catalog"],
    ],
    [
      "/v1/local-agent/expertise",
      [
        "expertise_level",
        "onboarding_completed",
        "onboarding_version",
        "active_profile_bundle_id",
        "last_expertise_change_at",
        "updated_at",
        "control_matrix",
        "onboarding",
      ],
    ],
  ];
  for (const [path, keys] of cases) assert.deepEqual(Object.keys((await agent("GET", path)).json), keys, path);
  const dns = (await agent("GET", "/v1/local-agent/network-security/secure-dns/summary")).json;
  assert.deepEqual(Object.keys(dns.policy), ["enabled", "enforcement_mode", "dnssec_validation", "doh_endpoints"]);
  assert.equal(dns.doh_endpoint_count, dns.policy.doh_endpoints.length);

  const platform = (await httpCall(sim.gatewayUrl, "GET", "/v1/platform/status")).json;
  assert.deepEqual(Object.keys(platform), ["status", "updated_at", "summary", "services"]);
  assert.deepEqual(platform.summary, { total: 3, online: 3, offline: 0 });
  for (const service of platform.services) {
    assert.deepEqual(Object.keys(service), ["service", "state", "detail", "status_code", "latency_ms", "url"]);
  }
  assert.equal((await httpCall(sim.gatewayUrl, "GET", "/healthz")).status, 200);
  assert.equal((await agent("GET", "/healthz")).status, 200);
});

test("starter profiles are versioned: a stale base_version answers 409, the current one applies", async () => {
  const first = await agent("POST", "/v1/local-agent/profiles/apply", {
    profile_id: "traveler-hardened",
    base_version: null,
    expertise_level: "expert",
  });
  assert.equal(first.json.profile_name, "Traveler Hardened");
  assert.equal(first.json.version, 2);
  assert.equal(first.json.expertise.expertise_level, "expert");
  assert.equal(first.json.expertise.active_profile_bundle_id, "traveler-hardened");
  assertEnvelope(
    await agent("POST", "/v1/local-agent/profiles/apply", {
      profile_id: "family-desktop-balanced",
      base_version: 1,
      expertise_level: null,
    }),
    409,
    "version_conflict",
  );
  const second = await agent("POST", "/v1/local-agent/profiles/apply", {
    profile_id: "family-desktop-balanced",
    base_version: 2,
    expertise_level: null,
  });
  assert.equal(second.json.version, 3);
  assertEnvelope(
    await agent("POST", "/v1/local-agent/profiles/apply", {
      profile_id: "nope",
      base_version: null,
      expertise_level: null,
    }),
    404,
    "profile_not_found",
  );
});

test("expertise and onboarding: set a level, save a draft, complete", async () => {
  const set = (await agent("POST", "/v1/local-agent/expertise/set", { level: "expert", reset_to_recommended: false }))
    .json;
  assert.equal(set.expertise_level, "expert");
  assert.equal(set.control_matrix.blocking, "visible");
  assert.equal(set.onboarding.experience.expertise_level, "expert");
  assertEnvelope(
    await agent("POST", "/v1/local-agent/expertise/set", { level: "wizard", reset_to_recommended: false }),
    400,
    "invalid_request",
  );

  const profile = { role_title: "Analyst", goals: ["protect_devices"] };
  const draft = (
    await agent("PUT", "/v1/local-agent/onboarding/profile", {
      profile,
      source_surface: "desktop",
      current_step: "goals",
    })
  ).json;
  assert.deepEqual(draft.profile, profile);
  assert.equal(draft.current_step, "goals");
  assert.equal(draft.experience.onboarding_completed, false);

  const done = (
    await agent("POST", "/v1/local-agent/onboarding/complete", {
      version: 0,
      expertise_level: "guided",
      profile_id: null,
      apply_recommended_profile: true,
      source_surface: "desktop",
      current_step: "launch",
      profile,
    })
  ).json;
  assert.equal(done.onboarding_completed, true);
  assert.equal(done.onboarding_version, 1);
  assert.equal(done.onboarding.experience.onboarding_completed, true);
  assert.ok(done.onboarding.checklist.every((item) => item.done));
  assert.ok(done.onboarding.completed_at);
  assert.equal((await agent("GET", "/v1/local-agent/expertise")).json.onboarding_completed, true);
});

test("settings events are counted and kept; events that are not a list are refused", async () => {
  const events = [
    { type: "health_ping", payload: { ok: true } },
    { type: "route_mode_changed", payload: null },
  ];
  assert.deepEqual((await agent("POST", "/v1/local-agent/settings/events", { events })).json, {
    ok: true,
    accepted: 2,
  });
  assert.deepEqual((await agent("POST", "/v1/local-agent/settings/events", { events: [] })).json, {
    ok: true,
    accepted: 0,
  });
  assert.deepEqual(
    (await sim.control.state()).core.settingsEvents.map((e) => e.type),
    ["health_ping", "route_mode_changed"],
  );
  assertEnvelope(await agent("POST", "/v1/local-agent/settings/events", { events: {} }), 400, "invalid_request");
  assertEnvelope(
    await agent("POST", "/v1/local-agent/settings/events", { events: [{ payload: 1 }] }),
    400,
    "invalid_request",
  );
});

test("unknown routes answer 404 and a known path with another method 405, both with the envelope", async () => {
  assertEnvelope(await agent("GET", "/v1/local-agent/no-such-thing"), 404, "not_found");
  assertEnvelope(await httpCall(sim.gatewayUrl, "GET", "/v1/local-agent/status"), 404, "not_found");
  const wrong = await agent("DELETE", "/v1/local-agent/status");
  assertEnvelope(wrong, 405, "method_not_allowed");
  assert.equal(wrong.headers.get("allow"), "GET");
});
