// Replies too large to hand the page in one message reach it in pieces and are rebuilt there: the
// page must get exactly the value (or the rejection text) a small reply would have given, whether
// the web process reads the pieces itself (the program's extension beside it) or the page asks the
// program for each.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { launch, programs, waitForBoot } from "./support/program.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

const policyPath = "/v1/local-agent/network-security/firewall/policy";

// The page's value, written out again and hashed there, so megabytes need not cross WebDriver.
const digestInPage = (command) =>
  window.__WARDERLYN__.invoke(command).then(
    async (value) => {
      const text = JSON.stringify(value);
      const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
      return {
        digest: Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join(""),
        length: text.length,
        protoIsOwn: Object.prototype.hasOwnProperty.call(value, "__proto__"),
        prototypeKept: Object.getPrototypeOf(value) === Object.prototype,
      };
    },
    (error) => ({ error: String(error), type: typeof error }),
  );

const sha256 = (text) => createHash("sha256").update(text).digest("hex");

// Every way a value gets cut: a long array of records, a string far longer than a piece with
// characters of every width at the cut points, objects nested deeper than one piece's worth,
// empty containers and names, and a member that must stay an own member, not a prototype.
function largeValue() {
  let deep = { bottom: Array.from({ length: 3000 }, (_, i) => ({ i, text: `item ${i} ✓` })) };
  for (let level = 0; level < 60; level += 1) deep = { [`level${level}`]: deep, empty: {}, none: [] };
  return JSON.parse(
    JSON.stringify({
      records: Array.from({ length: 15000 }, (_, i) => ({
        id: `r-${i}`,
        n: i,
        f: i / 7,
        on: i % 2 === 0,
        none: null,
        tags: ["a", "é", "😀", ""],
      })),
      long: 'ab😀çé\u0001"\\'.repeat(120000),
      deep,
      "": "empty name",
      last: [[], {}, [[[]]], -0.5, 1e21],
    }).replace('"records"', '"__proto__":{"polluted":true},"records"'),
  );
}

async function assertLargeValueArrives(sim, app) {
  const body = JSON.stringify(largeValue());
  assert.ok(body.length > 2 * 1024 * 1024, `fixture is ${body.length} bytes`);
  await sim.control.clearScenarios();
  await sim.control.scenario({ server: "agent", path: policyPath, status: 200, body });
  const seen = await app.session.execute(digestInPage, "agent_firewall_policy");
  const expected = JSON.stringify(JSON.parse(body));
  assert.equal(seen.error, undefined, seen.error);
  assert.equal(seen.length, expected.length);
  assert.equal(seen.digest, sha256(expected));
  assert.equal(seen.protoIsOwn, true);
  assert.equal(seen.prototypeKept, true);
}

// What the extension offers the page, and whether the page can swap it or read past a reply.
const readerInPage = () => {
  const before = window.__WARDERLYN_REPLIES__;
  try {
    window.__WARDERLYN_REPLIES__ = { read: () => "swapped" };
  } catch {
    // non-writable: refused in strict code, ignored otherwise
  }
  return {
    present: typeof before === "object" && before !== null,
    kept: window.__WARDERLYN_REPLIES__ === before,
    unknownReply: before ? String(before.read(987654, 0, 1, 0)) : "none",
  };
};

describe("large replies", () => {
  const { sim, app } = useProgramWithAgent();

  test("a reply of megabytes reaches the page exactly as a small one would", async () => {
    assert.deepEqual(await app.session.execute(readerInPage), { present: true, kept: true, unknownReply: "undefined" });
    await assertLargeValueArrives(sim, app);
  });

  test("a long error text rejects the call with that plain text", async () => {
    const message = "no such policy ".repeat(20000) + "é😀";
    await sim.control.clearScenarios();
    await sim.control.scenario({
      server: "agent",
      path: policyPath,
      status: 404,
      json: { error: { code: "not_found", message, requestId: "r-9" } },
    });
    const seen = await app.session.execute(
      (command) =>
        window.__WARDERLYN__.invoke(command).then(
          () => ({ resolved: true }),
          (error) => ({ type: typeof error, length: error.length, head: error.slice(0, 11), tail: error.slice(-22) }),
        ),
      "agent_firewall_policy",
    );
    const text = `not_found: ${message} (requestId r-9)`;
    assert.deepEqual(seen, { type: "string", length: text.length, head: "not_found: ", tail: text.slice(-22) });
  });

  test("small calls keep working beside and after a large one", async () => {
    const body = JSON.stringify({ items: Array.from({ length: 40000 }, (_, i) => ({ i })) });
    await sim.control.clearScenarios();
    await sim.control.scenario({ server: "agent", path: policyPath, status: 200, body });
    const seen = await app.session.execute(async () => {
      const large = window.__WARDERLYN__.invoke("agent_firewall_policy");
      const small = await Promise.all(Array.from({ length: 20 }, () => window.__WARDERLYN__.invoke("agent_status")));
      const value = await large;
      const after = await window.__WARDERLYN__.invoke("agent_status");
      return {
        items: value.items.length,
        last: value.items.at(-1).i,
        small: small.length,
        after: typeof after.connected,
      };
    });
    assert.deepEqual(seen, { items: 40000, last: 39999, small: 20, after: "boolean" });
  });
});

describe("large replies without the web process extension", () => {
  // A copy of the program in a folder of its own has no extension beside it.
  const folder = mkdtempSync(path.join(tmpdir(), "warderlyn-alone-"));
  const program = path.join(folder, "warderlyn");
  copyFileSync(programs.desktop, program);
  const { sim, app } = useProgramWithAgent({
    start: async (sim) => {
      const started = await launch(program, { env: { LOCAL_AGENT_URL: sim.agentUrl, GATEWAY_URL: sim.gatewayUrl } });
      await waitForBoot(started.session);
      return {
        ...started,
        stop: async () => {
          await started.stop();
          rmSync(folder, { recursive: true, force: true });
        },
      };
    },
  });

  test("the page asks for the pieces and gets the same value", async () => {
    assert.equal((await app.session.execute(readerInPage)).present, false);
    await assertLargeValueArrives(sim, app);
  });
});
