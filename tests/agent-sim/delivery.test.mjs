// Scripted delivery: timing of the head and the body, closing without a reply, redirects. Each test
// has its own simulator so the slow ones run side by side.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { header, rawExchange } from "./lib/raw-client.mjs";
import { httpCall } from "./lib/http-call.mjs";
import { ControlClient } from "./control-client.mjs";
import { startSimulator } from "./server.mjs";

async function withSimulator(run) {
  const sim = await startSimulator();
  try {
    await run(sim, new ControlClient(sim.controlUrl));
  } finally {
    await sim.close();
  }
}

const get = (sim, target) =>
  `GET ${target} HTTP/1.1\r\nHost: ${new URL(sim.agentUrl).host}\r\nConnection: close\r\n\r\n`;

describe("scripted timing", { concurrency: true }, () => {
  test("a 7-second delay holds back the head, then the route answers as usual", () =>
    withSimulator(async (sim, control) => {
      await control.scenario({ server: "agent", path: "/v1/local-agent/status", headDelayMs: 7000 });
      const reply = await rawExchange(sim.agentUrl, get(sim, "/v1/local-agent/status"));
      assert.ok(reply.headAtMs >= 6950, `head after ${reply.headAtMs} ms`);
      assert.equal(reply.status, 200);
      assert.equal(JSON.parse(reply.body).connected, false);
    }));

  test("a trickled body arrives in chunks of the scripted size at the scripted interval", () =>
    withSimulator(async (sim, control) => {
      const body = JSON.stringify({ connected: true, pad: "x".repeat(23) });
      assert.equal(body.length, 50);
      await control.scenario({
        server: "agent",
        path: "/v1/local-agent/status",
        status: 200,
        body,
        trickle: { chunkSize: 10, intervalMs: 300 },
      });
      const reply = await rawExchange(sim.agentUrl, get(sim, "/v1/local-agent/status"));
      assert.equal(reply.body.toString(), body);
      assert.equal(header(reply.headers, "Content-Length"), "50");
      // A busy reader may take two chunks in one read, but no byte comes sooner than scripted:
      // by a read's time (from the request, which is before the head), at most one chunk per
      // interval since then has been sent.
      let received = 0;
      for (const read of reply.bodyReads) {
        received += read.length;
        const sent = 10 * (1 + Math.floor(read.atMs / 300));
        assert.ok(received <= sent, `${received} bytes by ${read.atMs} ms, at most ${sent} sent`);
      }
      assert.ok(reply.bodyReads.at(-1).atMs >= 1150, `last chunk at ${reply.bodyReads.at(-1).atMs} ms`);
    }));

  test("a body delay sends the head at once and the body later", () =>
    withSimulator(async (sim, control) => {
      await control.scenario({
        server: "agent",
        path: "/v1/local-agent/status",
        status: 503,
        body: "<html>down</html>",
        bodyDelayMs: 1500,
      });
      const reply = await rawExchange(sim.agentUrl, get(sim, "/v1/local-agent/status"));
      assert.equal(reply.status, 503);
      assert.equal(reply.bodyReads.length, 1);
      assert.ok(
        reply.bodyReads[0].atMs - reply.headAtMs >= 1450,
        `body ${reply.bodyReads[0].atMs - reply.headAtMs} ms after the head`,
      );
      assert.equal(reply.body.toString(), "<html>down</html>");
    }));
});

test("close without reply drops the connection after the request is logged, then the next request is served", () =>
  withSimulator(async (sim, control) => {
    await control.scenario({ server: "agent", method: "POST", path: "/v1/local-agent/connect", close: true, times: 1 });
    const closed = await rawExchange(
      sim.agentUrl,
      `POST /v1/local-agent/connect HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}`,
    );
    assert.equal(closed.raw.length, 0);
    const [entry] = await control.log();
    assert.equal(entry.body.utf8, "{}");
    assert.equal((await httpCall(sim.agentUrl, "POST", "/v1/local-agent/connect", {})).status, 401);
  }));

test("redirects: a chain to the same path ends in the route, a chain with a target ends there", () =>
  withSimulator(async (sim, control) => {
    await control.scenario({ server: "agent", path: "/v1/local-agent/status", redirects: 3, times: 1 });
    const same = await httpCall(sim.agentUrl, "GET", "/v1/local-agent/status?probe=1");
    assert.equal(same.status, 200);
    assert.equal(same.json.connected, false);

    await control.scenario({
      server: "agent",
      path: "/v1/local-agent/old-status",
      redirects: 2,
      redirectTo: "/v1/local-agent/status",
      redirectStatus: 307,
    });
    const first = await httpCall(sim.agentUrl, "GET", "/v1/local-agent/old-status", undefined, { redirect: "manual" });
    assert.equal(first.status, 307);
    assert.equal(first.headers.get("location"), `${sim.agentUrl}/v1/local-agent/old-status`);
    const rest = await httpCall(sim.agentUrl, "GET", "/v1/local-agent/old-status");
    assert.equal(rest.status, 200);

    const targets = (await control.log()).map((e) => e.target);
    assert.deepEqual(targets, [
      "/v1/local-agent/status?probe=1",
      "/v1/local-agent/status?probe=1",
      "/v1/local-agent/status?probe=1",
      "/v1/local-agent/status?probe=1",
      "/v1/local-agent/old-status",
      "/v1/local-agent/old-status",
      "/v1/local-agent/status",
    ]);
  }));

test("a redirect target on the other server is followed there", () =>
  withSimulator(async (sim, control) => {
    await control.scenario({
      server: "agent",
      path: "/v1/local-agent/status",
      redirects: 1,
      redirectTo: `${sim.gatewayUrl}/healthz`,
    });
    const reply = await httpCall(sim.agentUrl, "GET", "/v1/local-agent/status");
    assert.deepEqual(reply.json, { status: "ok" });
    assert.deepEqual(
      (await control.log()).map((e) => e.server),
      ["agent", "gateway"],
    );
  }));

test('"*" answers every target of its own server, and nothing on the other', () =>
  withSimulator(async (sim, control) => {
    await control.scenario({ server: "agent", path: "*", status: 418, body: "any" });
    for (const target of ["/v1/local-agent/status", "/metrics/summary?x=1", "//odd"]) {
      const reply = await httpCall(sim.agentUrl, "GET", target);
      assert.deepEqual([reply.status, reply.text], [418, "any"], target);
    }
    assert.deepEqual((await httpCall(sim.gatewayUrl, "GET", "/healthz")).json, { status: "ok" });
  }));

describe("padded and cut bodies", { concurrency: true }, () => {
  // Just over three of the blocks a pad is written in, so the last one is cut short.
  const bytes = 3 * (1 << 20) + 5;

  test("a pad sends its text repeated to the exact size before the body, announced unless the headers say chunked", () =>
    withSimulator(async (sim, control) => {
      await control.scenario({
        server: "agent",
        path: "/announced",
        status: 200,
        body: "{}",
        pad: { bytes, text: "ab" },
      });
      const announced = await rawExchange(sim.agentUrl, get(sim, "/announced"));
      assert.equal(header(announced.headers, "Content-Length"), String(bytes + 2));
      assert.equal(announced.body.toString("latin1"), "ab".repeat(bytes / 2 + 1).slice(0, bytes) + "{}");

      await control.scenario({
        server: "agent",
        path: "/chunked",
        status: 200,
        headers: { "Transfer-Encoding": "chunked" },
        json: { a: 1 },
        pad: { bytes },
      });
      const chunked = await httpCall(sim.agentUrl, "GET", "/chunked");
      assert.equal(chunked.headers.get("content-length"), null);
      assert.equal(chunked.headers.get("transfer-encoding"), "chunked");
      assert.equal(chunked.text, " ".repeat(bytes) + '{"a":1}');
    }));

  test("resetAfterBytes sends the head and that much of the body, then resets the connection", () =>
    withSimulator(async (sim, control) => {
      await control.scenario({
        server: "agent",
        path: "/cut",
        status: 200,
        body: '{"items":[1,2,3]}',
        resetAfterBytes: 7,
      });
      const cut = await rawExchange(sim.agentUrl, get(sim, "/cut"), { resolveOnError: true });
      assert.equal(cut.status, 200);
      assert.equal(header(cut.headers, "Content-Length"), "17");
      // A reset that arrives with the last piece may read as a plain end: the body is short either way.
      assert.equal(cut.body.toString(), '{"items');
    }));

  test("a pad or a reset that the scenario cannot send is refused", () =>
    withSimulator(async (sim, control) => {
      for (const script of [
        { status: 200, pad: { bytes: -1 } },
        { status: 200, pad: { bytes: 3, text: "" } },
        { pad: { bytes: 3 } },
        { body: "x", resetAfterBytes: 1, trickle: { chunkSize: 1, intervalMs: 0 } },
      ]) {
        await assert.rejects(control.scenario({ server: "agent", path: "/x", ...script }), JSON.stringify(script));
      }
    }));
});
