import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const browser = "/v1/local-agent/privacy-browser/secure-browser";
const agent = (method, path, body) => httpCall(sim.agentUrl, method, `${browser}${path}`, body);
const pair = { device_id: "desktop-webkit-test", browser_family: "webkit" };
const codeOf = (reply) => [reply.status, reply.json.error?.code];

test("a session needs a prepared installation of its pair, one at a time, and ends once", async () => {
  assert.deepEqual(codeOf(await agent("POST", "/sessions/start", pair)), [409, "installation_required"]);
  await agent("POST", "/installations/register", { ...pair, browser_family: "chromium" });
  assert.deepEqual(codeOf(await agent("POST", "/sessions/start", pair)), [409, "installation_required"]);
  await agent("POST", "/installations/register", { ...pair, status: "ready" });
  await agent("POST", "/installations/register", { ...pair, status: "ready", app_version: "0.2.0" });
  const mine = (await agent("GET", "/installations")).json.installations.filter(
    (entry) => entry.device_id === pair.device_id,
  );
  assert.deepEqual(
    mine.map((entry) => [entry.browser_family, entry.app_version]),
    [
      ["webkit", "0.2.0"],
      ["chromium", null],
    ],
  );

  const { session } = (await agent("POST", "/sessions/start", pair)).json;
  assert.deepEqual([session.status, session.policy_mode, session.blocked_events], ["active", "balanced", 1]);
  assert.deepEqual(codeOf(await agent("POST", "/sessions/start", pair)), [409, "session_active"]);
  const events = (await agent("GET", "/events")).json.events.filter((event) => event.session_id === session.id);
  assert.deepEqual(
    events.map((event) => event.decision),
    ["block", "allow"],
  );

  assert.deepEqual(codeOf(await agent("POST", `/sessions/${session.id}/end`, { status: "closed" })), [
    400,
    "invalid_request",
  ]);
  assert.equal((await agent("POST", `/sessions/${session.id}/end`, { status: "ended" })).json.session.status, "ended");
  assert.deepEqual(codeOf(await agent("POST", `/sessions/${session.id}/end`, { status: "ended" })), [
    409,
    "session_not_active",
  ]);
  assert.deepEqual(codeOf(await agent("POST", "/sessions/pbs-none/end", { status: "ended" })), [
    404,
    "session_not_found",
  ]);
});

test("the policy is kept as sent against its version; a stale edit or an unknown mode is refused", async () => {
  const read = (await agent("GET", "/policy")).json;
  assert.deepEqual(
    codeOf(await agent("PUT", "/policy", { base_version: read.version, policy: { mode: "paranoid" } })),
    [400, "invalid_request"],
  );
  const policy = { ...read.policy, mode: "lockdown", extra: { kept: true } };
  const saved = (await agent("PUT", "/policy", { base_version: read.version, policy })).json;
  assert.deepEqual([saved.version, saved.policy], [read.version + 1, policy]);
  assert.deepEqual(codeOf(await agent("PUT", "/policy", { base_version: read.version, policy })), [
    409,
    "version_conflict",
  ]);
});
