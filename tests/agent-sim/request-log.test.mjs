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

// Requests Node's parser refuses never reach a route, but they were sent: the log must show them.
test("requests the parser refuses are logged with their raw bytes and answered 400", async (t) => {
  const cases = [
    {
      name: "a raw non-ASCII byte in the target",
      pieces: [
        Buffer.concat([
          Buffer.from("GET /v1/local-agent/items/caf"),
          Buffer.from([0xc3, 0xa9]),
          Buffer.from(` HTTP/1.1\r\n${host()}\r\nConnection: close\r\n\r\n`),
        ]),
      ],
      method: "GET",
      path: "/v1/local-agent/items/caf\u00c3\u00a9",
    },
    {
      name: "a control character in a header value",
      pieces: [
        Buffer.from(
          `POST /v1/local-agent/connect HTTP/1.1\r\n${host()}\r\nX-Step-Up: ab\u0001cd\r\nConnection: close\r\n\r\n`,
        ),
      ],
      method: "POST",
      path: "/v1/local-agent/connect",
    },
    {
      name: "a head that arrives in two reads",
      pieces: [
        Buffer.from(`PUT /v1/local-agent/split?x=1 HTTP/1.1\r\n${host()}\r\n`),
        Buffer.from("X-Late: a\u007fb\r\nConnection: close\r\n\r\n"),
      ],
      method: "PUT",
      path: "/v1/local-agent/split",
    },
    {
      name: "a chunked body whose chunk size is not hexadecimal, head and body as one entry",
      pieces: [
        Buffer.from(`POST /v1/local-agent/settings/events HTTP/1.1\r\n${host()}\r\nTransfer-Encoding: chunked\r\n\r\n`),
        Buffer.from("zz\r\nabc\r\n0\r\n\r\n"),
      ],
      method: "POST",
      path: "/v1/local-agent/settings/events",
    },
  ];
  for (const { name, pieces, method, path } of cases) {
    await t.test(name, async () => {
      await sim.control.clearLog();
      const reply = await rawExchange(sim.agentUrl, pieces);
      assert.equal(reply.status, 400);
      const entries = await sim.control.log();
      assert.equal(entries.length, 1);
      const [entry] = entries;
      const sent = Buffer.concat(pieces);
      assert.equal(entry.server, "agent");
      assert.equal(entry.refused.code.startsWith("HPE_"), true);
      assert.deepEqual(Buffer.from(entry.raw.base64, "base64"), sent);
      assert.equal(entry.raw.length, sent.length);
      // Read as Latin-1, so every byte shows as one character and none is lost.
      assert.equal(entry.method, method);
      assert.equal(entry.path, path);
    });
  }
});

test("a refused request after a good one on the same connection logs only its own bytes", async () => {
  const good = `GET /v1/local-agent/status HTTP/1.1\r\n${host()}\r\n\r\n`;
  const bad = `GET /v1/local-agent/status HTTP/1.1\r\n${host()}\r\nX-Bad: a\u0000b\r\n\r\n`;
  const reply = await rawExchange(sim.agentUrl, [good, bad], { afterReply: true });
  // As Node does: a connection that already carried a reply is closed without another.
  assert.equal(reply.status, 200);
  assert.equal(reply.raw.toString("latin1").match(/HTTP\/1\.1 /g).length, 1);
  const entries = await sim.control.log();
  assert.deepEqual(
    entries.map((entry) => [entry.path, entry.refused?.code ?? null]),
    [
      ["/v1/local-agent/status", null],
      ["/v1/local-agent/status", entries[1].refused.code],
    ],
  );
  assert.equal(entries[1].raw.utf8, bad);
  assert.equal(entries[0].connection, entries[1].connection);
});
