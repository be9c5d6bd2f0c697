// Every way an agent or gateway can fail a request, against a command of each family, called from
// the real window: each call settles with its error text (or, for the gateway probe, its result)
// within the client's time limit, and the window answers meanwhile. The test command runs the
// first command of each family; WARDERLYN_FAULT_MATRIX=all runs every one.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import net from "node:net";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { isDeepStrictEqual } from "node:util";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { launch, repoRoot, waitForBoot } from "./support/program.mjs";
import { limits } from "./support/poll.mjs";

const areas = ["core", "care", "identity", "protection"];
// Commands of those areas that never ask the agent.
const local = new Set(["inspect_secure_file_eraser_targets"]);

// Arguments that get a call past the argument readers, by key; typed requests by command.
const argumentByKey = {
  request: {},
  query: {},
  limit: 5,
  itemLimit: 5,
  cursor: 0,
  forceRefresh: false,
  includeSecrets: false,
  status: "open",
  version: 1,
  stepUpToken: "tok",
};
const requestByCommand = {
  agent_authenticate: { email: "a@warderlyn.test", password: "p" },
  agent_apply_profile: { profile_id: "p-1" },
  agent_set_expertise: { level: "guided" },
  agent_save_onboarding_profile: { profile: {} },
  agent_emit_settings_events: { events: [] },
};

// { family, command, args }, in table order, from the families' own tables.
function agentCommands() {
  const found = [];
  for (const area of areas) {
    const folder = path.join(repoRoot, "src", area);
    for (const file of readdirSync(folder)
      .filter((name) => name.endsWith("_commands.cpp"))
      .sort()) {
      const source = readFileSync(path.join(folder, file), "utf8");
      for (const [, command, keyList] of source.matchAll(/WARDERLYN_COMMAND\((\w+)((?:,\s*"\w+")*)\)/g)) {
        if (local.has(command)) continue;
        const keys = [...keyList.matchAll(/"(\w+)"/g)].map(([, key]) => key);
        const args = Object.fromEntries(keys.map((key) => [key, argumentByKey[key] ?? `${key}-1`]));
        if (requestByCommand[command]) args.request = requestByCommand[command];
        found.push({ family: file.replace(/_commands\.cpp$/, ""), command, args });
      }
    }
  }
  return found;
}

function chosenCommands() {
  const all = agentCommands();
  if (process.env.WARDERLYN_FAULT_MATRIX === "all") return all;
  // The first of each family, and the gateway's second, whose failures are texts, not a result.
  return all.filter(
    (call, index) =>
      index === all.findIndex((other) => other.family === call.family) || call.command === "platform_status",
  );
}

// A port in front of the simulator that can stop listening, so the agent is down for real.
class SwitchablePort {
  constructor(target) {
    this.target = new URL(target);
    this.sockets = new Set();
    this.port = 0;
  }

  get url() {
    return `http://127.0.0.1:${this.port}`;
  }

  up() {
    this.server = net.createServer((client) => {
      const upstream = net.connect(Number(this.target.port), this.target.hostname);
      for (const socket of [client, upstream]) {
        this.sockets.add(socket);
        socket.once("close", () => this.sockets.delete(socket));
      }
      client.pipe(upstream);
      upstream.pipe(client);
      // A reset on one side is passed on as a reset.
      upstream.once("error", () => client.resetAndDestroy());
      client.once("error", () => upstream.destroy());
    });
    return new Promise((resolve) =>
      this.server.listen(this.port, "127.0.0.1", () => {
        this.port = this.server.address().port;
        resolve();
      }),
    );
  }

  down() {
    for (const socket of this.sockets) socket.destroy();
    return new Promise((resolve) => this.server.close(resolve));
  }
}

const mib64 = 64 * 1024 * 1024;
const invalid = "invalid response payload";
const unreachable = { online: false, detail: "unreachable", status_code: null, latency_ms: null };
const answered = (code) => ({
  online: code < 300,
  detail: code < 300 ? "healthy" : `HTTP ${code}`,
  status_code: code,
  latency_ms: "a number",
});
// An envelope whose texts hold bytes that are not UTF-8: each becomes U+FFFD.
const nonUtf8Envelope = Buffer.concat([
  Buffer.from('{"error":{"code":"bad_'),
  Buffer.from([0xff]),
  Buffer.from('","message":"caf'),
  Buffer.from([0xe9]),
  Buffer.from(' down","requestId":"r-'),
  Buffer.from([0x80]),
  Buffer.from('"}}'),
]).toString("base64");

// name, the scripted reply (null: the agent is down), what an agent command fails with (given its
// unavailability text; a list: any of them), what the gateway probe gives, and how many calls may run at once.
const faults = [
  { name: "agent down", reply: null, error: (down) => down, health: unreachable },
  {
    name: "head after 7 s",
    reply: { status: 200, json: {}, headDelayMs: 7000 },
    slow: true,
    error: (down) => down,
    health: unreachable,
  },
  {
    name: "body after 7 s",
    reply: { status: 200, body: "{}", bodyDelayMs: 7000 },
    slow: true,
    error: () => invalid,
    health: answered(200),
  },
  {
    name: "error body after 7 s",
    reply: { status: 503, error: { code: "late", message: "late" }, bodyDelayMs: 7000 },
    slow: true,
    error: () => "local-agent error (503 Service Unavailable)",
    health: answered(503),
  },
  {
    name: "a trickled body",
    reply: { status: 200, body: JSON.stringify({ pad: "x".repeat(30) }), trickle: { chunkSize: 2, intervalMs: 500 } },
    slow: true,
    error: () => invalid,
    health: answered(200),
  },
  {
    name: "garbage",
    reply: { status: 200, bodyBase64: Buffer.from([0xff, 0x00, 0x6f, 0x6b, 0xfe, 0x7b]).toString("base64") },
    error: () => invalid,
    health: answered(200),
  },
  {
    name: "128 levels deep",
    reply: { status: 200, body: "[".repeat(128) + "]".repeat(128) },
    error: () => invalid,
    health: answered(200),
  },
  {
    // Blanks before "{}": read whole it would be JSON, so only the size refuses it.
    name: "over 64 MiB, announced",
    reply: { status: 200, body: "{}", pad: { bytes: mib64 } },
    error: () => invalid,
    health: answered(200),
  },
  {
    name: "over 64 MiB, not announced",
    reply: { status: 200, headers: { "Transfer-Encoding": "chunked" }, body: "{}", pad: { bytes: mib64 } },
    // The cap is met only by reading 64 MiB, five calls at a time: on a loaded machine the time
    // limit may come first. Either ends the call with its error text.
    error: (down) => [invalid, down],
    health: answered(200),
    batch: 5,
  },
  { name: "a redirect loop", reply: { redirects: 1_000_000 }, error: (down) => down, health: unreachable },
  {
    name: "a reset mid-body",
    reply: {
      status: 200,
      body: JSON.stringify({ items: Array.from({ length: 40 }, (_, i) => i) }),
      resetAfterBytes: 12,
    },
    error: () => invalid,
    health: answered(200),
  },
  {
    name: "an error envelope with non-UTF-8 bytes",
    reply: { status: 500, headers: { "Content-Type": "application/json" }, bodyBase64: nonUtf8Envelope },
    error: () => "bad_\uFFFD: caf\uFFFD down (requestId r-\uFFFD)",
    health: answered(500),
  },
];

// Runs in the page: starts the calls and keeps, for each, how it settled and after how long.
function startCalls(calls) {
  window.__faultCalls = null;
  const started = performance.now();
  void Promise.all(
    calls.map(({ command, args }) =>
      window.__WARDERLYN__.invoke(command, args).then(
        (value) => ({ command, value, ms: performance.now() - started }),
        (error) => ({
          command,
          error: typeof error === "string" ? error : `not a string: ${error}`,
          ms: performance.now() - started,
        }),
      ),
    ),
  ).then((settled) => (window.__faultCalls = settled));
}

// Runs in the page: a frame is drawn and a window command answers while the calls are out.
async function windowAnswers() {
  await new Promise((resolve) => requestAnimationFrame(resolve));
  const config = await window.__WARDERLYN__.invoke("get_config");
  return { answered: typeof config === "object", callsOut: window.__faultCalls === null };
}

describe("the fault matrix, through the window", () => {
  const calls = chosenCommands();
  let sim;
  let agent;
  let gateway;
  let app;

  before(async () => {
    sim = await spawnSimulator();
    agent = new SwitchablePort(sim.agentUrl);
    gateway = new SwitchablePort(sim.gatewayUrl);
    await agent.up();
    await gateway.up();
    // The installer's window: its page asks the agent nothing by itself, so each fault meets only
    // the matrix's own calls. The dashboard's polls and page loads would meet it too, some 400
    // requests of 64 MiB in one fault, which made the run's time and its outcome the machine's.
    app = await launch("installer", { env: { LOCAL_AGENT_URL: agent.url, GATEWAY_URL: gateway.url } });
    await waitForBoot(app.session);
  });
  after(async () => {
    await app?.stop();
    await sim?.stop();
    for (const port of [agent, gateway]) await port?.server?.close();
  });

  for (const fault of faults) {
    test(fault.name, async () => {
      await sim.control.clearScenarios();
      if (fault.reply === null) {
        await agent.down();
        await gateway.down();
      } else {
        for (const server of ["agent", "gateway"]) await sim.control.scenario({ server, path: "*", ...fault.reply });
      }
      try {
        const batch = fault.batch ?? calls.length;
        const settled = [];
        for (let from = 0; from < calls.length; from += batch) {
          const part = calls.slice(from, from + batch);
          await app.session.execute(startCalls, part);
          if (fault.slow) {
            const probe = await app.session.execute(windowAnswers);
            assert.deepEqual(probe, { answered: true, callsOut: true }, "the window answers while the calls are out");
          }
          settled.push(
            ...(await app.session.waitFor(() => window.__faultCalls, {
              timeout: limits.long,
              message: `${fault.name} settled`,
            })),
          );
        }
        const wrong = [];
        for (const [index, outcome] of settled.entries()) {
          const { command } = calls[index];
          const down = command === "platform_status" ? "gateway unavailable" : "local-agent unavailable";
          const accepted = [fault.error(down)].flat();
          let expected = { error: accepted.length === 1 ? accepted[0] : accepted };
          let seen = { error: accepted.includes(outcome.error) ? expected.error : outcome.error };
          if (command === "gateway_health") {
            // Its failures are a result; a reply head that came gives a latency, of any size.
            const { latency_ms: latency, ...rest } = outcome.value ?? {};
            seen = { ...rest, latency_ms: typeof latency === "number" ? "a number" : latency };
            expected = fault.health;
          }
          if (!isDeepStrictEqual(seen, expected))
            wrong.push(`${command}: ${JSON.stringify(outcome)} (wanted ${JSON.stringify(expected)})`);
          // The client's limit is 6 s; this only catches a call that never gave up (on a loaded
          // machine a call reading 64 MiB is held past its limit for a while).
          if (outcome.ms > limits.step) wrong.push(`${command}: settled after ${Math.round(outcome.ms)} ms`);
        }
        assert.deepEqual(wrong, []);
        const texts = {};
        for (const { error } of settled) if (error !== undefined) texts[error] = (texts[error] ?? 0) + 1;
        console.log(
          `${fault.name}: ${settled.length} calls, slowest ${Math.round(Math.max(...settled.map((s) => s.ms)))} ms,`,
          `errors ${JSON.stringify(texts)}`,
        );
      } finally {
        if (fault.reply === null) {
          await agent.up();
          await gateway.up();
        }
        await sim.control.clearScenarios();
      }
      // Still the same program, answering.
      assert.equal(typeof (await app.session.execute(() => window.__WARDERLYN__.invoke("get_config"))), "object");
    });
  }
});
