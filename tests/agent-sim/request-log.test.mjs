import assert from "node:assert/strict";
import { test } from "node:test";
import { rawExchange } from "./lib/raw-client.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();

const host = () => `Host: ${new URL(sim.agentUrl).host}`;

test('the log keeps the request line, a leading "//" and the raw query exactly as sent', async () => {
  const reply = await rawExchange(
    sim.agentUrl,
    `GET //v1/local-agent/status?x=a%20b&y=%2F+ HTTP/1.1\r\n${host()}\r\nX-Mixed-Case: Kept\r\naccept: */*\r\nConnection: close\r\n\r\n`,
  );
  const [entry] = await sim.control.log();
  assert.equal(entry.requestLine, "GET //v1/local-agent/status?x=a%20b&y=%2F+ HTTP/1.1");
  assert.equal(entry.target, "//v1/local-agent/status?x=a%20b&y=%2F+");
  assert.equal(entry.path, "//v1/local-agent/status");
  assert.equal(entry.query, "x=a%20b&y=%2F+");
  assert.equal(entry.server, "agent");
  assert.deepEqual(entry.headers, [
    ["Host", new URL(sim.agentUrl).host],
    ["X-Mixed-Case", "Kept"],
    ["accept", "*/*"],
    ["Connection", "close"],
  ]);
  // The path is not normalised for routing either: "//v1/..." is no route.
  assert.equal(reply.status, 404);
  assert.equal(JSON.parse(reply.body).error.code, "not_found");
});

test("percent-encoded path segments and a query-less target are logged untouched", async () => {
  await rawExchange(
    sim.agentUrl,
    `DELETE /v1/local-agent/items/a%20b%2Fc HTTP/1.1\r\n${host()}\r\nConnection: close\r\n\r\n`,
  );
  const [entry] = await sim.control.log();
  assert.equal(entry.requestLine, "DELETE /v1/local-agent/items/a%20b%2Fc HTTP/1.1");
  assert.equal(entry.query, null);
});

test("body bytes are kept exactly, also when they are not UTF-8", async () => {
  const body = Buffer.concat([Buffer.from('{"a":"\u00e9"}'), Buffer.from([0xff, 0x00, 0x80])]);
  const head = `POST /v1/local-agent/settings/events HTTP/1.1\r\n${host()}\r\nContent-Type: application/json\r\nContent-Length: ${body.length}\r\nConnection: close\r\n\r\n`;
  await rawExchange(sim.agentUrl, Buffer.concat([Buffer.from(head), body]));
  const [entry] = await sim.control.log();
  assert.equal(entry.body.length, body.length);
  assert.deepEqual(Buffer.from(entry.body.base64, "base64"), body);
  assert.ok(entry.body.utf8.startsWith('{"a":"\u00e9"}'));
});

test("requests on one connection share a connection id; another connection gets a new one", async () => {
  const get = (close) =>
    `GET /v1/local-agent/status HTTP/1.1\r\n${host()}\r\n${close ? "Connection: close\r\n" : ""}\r\n`;
  await rawExchange(sim.agentUrl, get(false) + get(true));
  await rawExchange(sim.gatewayUrl, `GET /healthz HTTP/1.1\r\n${host()}\r\nConnection: close\r\n\r\n`);
  const entries = await sim.control.log();
  assert.deepEqual(
    entries.map((e) => e.server),
    ["agent", "agent", "gateway"],
  );
  assert.equal(entries[0].connection, entries[1].connection);
  assert.notEqual(entries[1].connection, entries[2].connection);
  assert.ok(entries[0].seq < entries[1].seq && entries[1].seq < entries[2].seq);
});

test("clearing the log keeps scenarios; a reset drops both", async () => {
  await sim.control.scenario({ server: "agent", path: "/v1/local-agent/status", status: 503 });
  await fetch(`${sim.agentUrl}/v1/local-agent/status`);
  await sim.control.clearLog();
  assert.deepEqual(await sim.control.log(), []);
  assert.equal((await fetch(`${sim.agentUrl}/v1/local-agent/status`)).status, 503);
  await sim.control.reset();
  assert.deepEqual(await sim.control.scenarios(), []);
  assert.deepEqual(await sim.control.log(), []);
  assert.equal((await fetch(`${sim.agentUrl}/v1/local-agent/status`)).status, 200);
});
