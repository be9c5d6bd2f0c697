import assert from "node:assert/strict";
import { test } from "node:test";
import { HOSTILE_MARKUP, HOSTILE_URL_PREFIX } from "./lib/hostile.mjs";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();

// Every string anywhere in the value, with its path.
function strings(value, path = "$") {
  if (typeof value === "string") return [[path, value]];
  if (Array.isArray(value)) return value.flatMap((v, i) => strings(v, `${path}[${i}]`));
  if (value && typeof value === "object") return Object.entries(value).flatMap(([k, v]) => strings(v, `${path}.${k}`));
  return [];
}

test("hostile mode puts markup and script into every text of every reply, envelopes included", async () => {
  const plain = {
    status: (await httpCall(sim.agentUrl, "GET", "/v1/local-agent/status")).json,
    platform: (await httpCall(sim.gatewayUrl, "GET", "/v1/platform/status")).json,
  };
  await sim.control.signIn("h@example.test");
  await sim.control.hostile(true);
  const replies = [
    await httpCall(sim.agentUrl, "GET", "/v1/local-agent/account/summary"),
    await httpCall(sim.agentUrl, "GET", "/v1/local-agent/expertise"),
    await httpCall(sim.gatewayUrl, "GET", "/v1/platform/status"),
    await httpCall(sim.agentUrl, "GET", "/v1/local-agent/no-such-route"),
  ];
  for (const reply of replies) {
    const found = strings(reply.json);
    assert.ok(found.length > 0);
    for (const [path, text] of found) assert.ok(text.endsWith(HOSTILE_MARKUP), `${path} = ${text}`);
  }
  const envelope = replies[3].json.error;
  assert.ok(envelope.code.startsWith("not_found<img"));

  const platform = replies[2].json;
  assert.deepEqual(Object.keys(platform), Object.keys(plain.platform));
  assert.deepEqual(platform.summary, plain.platform.summary);
  assert.equal(platform.services[0].status_code, 200);
  assert.ok(platform.services[0].url.startsWith(`${HOSTILE_URL_PREFIX}https://`));

  const status = (await httpCall(sim.agentUrl, "GET", "/v1/local-agent/status")).json;
  assert.equal(status.connected, plain.status.connected);
  assert.equal(status.node_id, null);
});

test("hostile mode leaves scripted replies as scripted, and switches off again", async () => {
  await sim.control.hostile(true);
  await sim.control.scenario({ server: "agent", path: "/v1/local-agent/scripted", json: { text: "plain" } });
  assert.deepEqual((await httpCall(sim.agentUrl, "GET", "/v1/local-agent/scripted")).json, { text: "plain" });
  await sim.control.hostile(false);
  assert.equal((await httpCall(sim.gatewayUrl, "GET", "/v1/platform/status")).json.status, "ok");
});
