import assert from "node:assert/strict";
import { test } from "node:test";
import { header, rawExchange } from "./lib/raw-client.mjs";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();

const raw = (path, server = sim.agentUrl) =>
  rawExchange(server, `GET ${path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);

test("scripted replies are sent exactly as scripted", async (t) => {
  const cases = [
    {
      name: "error envelope shortcut takes the request id of the request",
      script: { status: 404, error: { code: "not_found", message: "no such job" } },
      check: (reply, entry) => {
        assert.equal(reply.statusLine, "HTTP/1.1 404 Not Found");
        assert.deepEqual(JSON.parse(reply.body), {
          error: { code: "not_found", message: "no such job", requestId: `req-${entry.seq}` },
        });
        assert.equal(header(reply.headers, "Content-Type"), "application/json");
      },
    },
    {
      name: "error envelope with a scripted request id, default status 500",
      script: { error: { code: "boom", message: "failed", requestId: "r-1" } },
      check: (reply) => {
        assert.equal(reply.status, 500);
        assert.equal(JSON.parse(reply.body).error.requestId, "r-1");
      },
    },
    {
      name: "raw text body with ordered headers and an own reason phrase",
      script: {
        status: 599,
        reason: "Odd",
        headers: [
          ["X-B", "2"],
          ["x-a", "1"],
        ],
        body: "ok",
      },
      check: (reply) => {
        assert.equal(reply.statusLine, "HTTP/1.1 599 Odd");
        const names = reply.headers.map(([n]) => n);
        assert.ok(names.indexOf("X-B") < names.indexOf("x-a"));
        assert.equal(header(reply.headers, "Content-Type"), undefined);
        assert.equal(reply.body.toString(), "ok");
      },
    },
    {
      name: "base64 body keeps bytes that are not text",
      script: { status: 200, bodyBase64: Buffer.from([0xef, 0xbb, 0xbf, 0x7b, 0x7d]).toString("base64") },
      check: (reply) => assert.deepEqual([...reply.body], [0xef, 0xbb, 0xbf, 0x7b, 0x7d]),
    },
    {
      name: "status alone gives an empty body (a 204, or a 401 without an envelope)",
      script: { status: 401 },
      check: (reply) => {
        assert.equal(reply.status, 401);
        assert.equal(reply.body.length, 0);
        assert.equal(header(reply.headers, "Content-Length"), "0");
      },
    },
    {
      name: "json member order as scripted",
      script: { json: { b: 1, a: [null, "x"] } },
      check: (reply) => assert.equal(reply.body.toString(), '{"b":1,"a":[null,"x"]}'),
    },
  ];
  for (const { name, script, check } of cases) {
    await t.test(name, async () => {
      await sim.control.reset();
      await sim.control.scenario({ server: "agent", path: "/v1/local-agent/jobs/j-1", ...script });
      const reply = await raw("/v1/local-agent/jobs/j-1");
      const [entry] = await sim.control.log();
      check(reply, entry);
    });
  }
});

test("times limits a scenario to the next N answers; without it a scenario stays", async () => {
  await sim.control.scenario({ server: "agent", path: "/v1/local-agent/status", status: 502, times: 2 });
  const statuses = [];
  for (let i = 0; i < 3; i += 1) statuses.push((await httpCall(sim.agentUrl, "GET", "/v1/local-agent/status")).status);
  assert.deepEqual(statuses, [502, 502, 200]);
  assert.deepEqual(await sim.control.scenarios(), []);

  await sim.control.scenario({ server: "gateway", path: "/healthz", status: 503 });
  for (let i = 0; i < 3; i += 1) assert.equal((await httpCall(sim.gatewayUrl, "GET", "/healthz")).status, 503);
});

test('matching: a path without "?" takes any query, one with "?" only that exact target; method and server filter', async () => {
  await sim.control.scenario({ server: "agent", path: "/v1/local-agent/list", json: { any: true } });
  await sim.control.scenario({ server: "agent", path: "/v1/local-agent/list?limit=5", json: { exact: true } });
  await sim.control.scenario({ server: "agent", method: "post", path: "/v1/local-agent/list", json: { post: true } });
  const cases = [
    ["GET", "/v1/local-agent/list", { any: true }],
    ["GET", "/v1/local-agent/list?limit=5", { exact: true }],
    ["GET", "/v1/local-agent/list?limit=05", { any: true }],
    ["POST", "/v1/local-agent/list?limit=5", { post: true }],
  ];
  for (const [method, path, expected] of cases) {
    assert.deepEqual((await httpCall(sim.agentUrl, method, path)).json, expected, `${method} ${path}`);
  }
  assert.equal((await httpCall(sim.gatewayUrl, "GET", "/v1/local-agent/list")).status, 404);
});

test("the newest matching scenario wins, and removing it brings back the older one", async () => {
  await sim.control.scenario({ server: "agent", path: "/v1/local-agent/status", status: 500 });
  const newer = await sim.control.scenario({ server: "agent", path: "/v1/local-agent/status", status: 418 });
  assert.equal((await httpCall(sim.agentUrl, "GET", "/v1/local-agent/status")).status, 418);
  await sim.control.removeScenario(newer.id);
  assert.equal((await httpCall(sim.agentUrl, "GET", "/v1/local-agent/status")).status, 500);
});

test("a malformed scenario is refused with the reason", async () => {
  const cases = [
    [{ server: "agent", path: "v1/no-slash" }, /path/],
    [{ server: "nowhere", path: "/x" }, /server/],
    [{ server: "agent", path: "/x", body: "a", json: {} }, /at most one/],
    [{ server: "agent", path: "/x", headers: { "X-Bad": "a\r\nInjected: 1" } }, /cannot be sent/],
    [{ server: "agent", path: "/x", trickle: { chunkSize: 0, intervalMs: 5 } }, /trickle/],
    [{ server: "agent", path: "/x", times: 0 }, /times/],
    [{ server: "agent", path: "/x", delayMs: 5 }, /unknown scenario member delayMs/],
  ];
  for (const [script, message] of cases) {
    await assert.rejects(sim.control.scenario(script), message, JSON.stringify(script));
  }
});
