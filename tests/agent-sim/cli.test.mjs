import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { test } from "node:test";
import { HOSTILE_MARKUP } from "./lib/hostile.mjs";
import { spawnSimulator } from "./control-client.mjs";

const here = dirname(fileURLToPath(import.meta.url));

function run(command, args, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => {
      stdout += d;
    });
    child.stderr.on("data", (d) => {
      stderr += d;
    });
    child.once("error", reject);
    child.once("exit", (code) => resolve({ code, stdout, stderr }));
  });
}

test("server.mjs prints one address line, serves with --hostile, and exits cleanly on SIGTERM", async () => {
  const sim = await spawnSimulator({ hostile: true, stderr: "pipe" });
  let stdout = "";
  sim.child.stdout.on("data", (d) => {
    stdout += d;
  });
  for (const url of [sim.agentUrl, sim.gatewayUrl, sim.controlUrl]) assert.match(url, /^http:\/\/127\.0\.0\.1:\d+$/);
  const status = await (await fetch(`${sim.gatewayUrl}/v1/platform/status`)).json();
  assert.ok(status.status.endsWith(HOSTILE_MARKUP));
  assert.equal((await sim.control.log()).length, 1);
  assert.deepEqual(await sim.stop(), { code: 0, signal: null });
  assert.equal(stdout, "");
  await assert.rejects(fetch(`${sim.agentUrl}/healthz`));
});

test("server.mjs refuses an unknown argument with status 2", async () => {
  const result = await run(process.execPath, [join(here, "server.mjs"), "--agent-port", "x"], process.env);
  assert.equal(result.code, 2);
  assert.equal(result.stdout, "");
  assert.match(result.stderr, /--agent-port needs a port number/);
});

test("with-simulator.mjs points the program at a simulator it stops afterwards, unless LOCAL_AGENT_URL is set", async () => {
  const script =
    'const r = await fetch(process.env.LOCAL_AGENT_URL + "/v1/local-agent/status"); ' +
    "console.log(JSON.stringify({ agent: process.env.LOCAL_AGENT_URL, gateway: process.env.GATEWAY_URL, status: r.status })); process.exit(7);";
  const { LOCAL_AGENT_URL, GATEWAY_URL, ...baseEnv } = process.env;
  const started = await run(
    process.execPath,
    [join(here, "with-simulator.mjs"), process.execPath, "--input-type=module", "-e", script],
    baseEnv,
  );
  assert.equal(started.code, 7);
  const seen = JSON.parse(started.stdout);
  assert.equal(seen.status, 200);
  assert.match(seen.gateway, /^http:\/\/127\.0\.0\.1:\d+$/);
  await assert.rejects(fetch(`${seen.agent}/healthz`), "the simulator is gone with the program");

  const given = await run(
    process.execPath,
    [
      join(here, "with-simulator.mjs"),
      "--",
      process.execPath,
      "-e",
      'console.log(process.env.LOCAL_AGENT_URL + "|" + (process.env.GATEWAY_URL ?? "unset"))',
    ],
    { ...baseEnv, LOCAL_AGENT_URL: "" },
  );
  assert.equal(given.code, 0);
  assert.equal(given.stdout.trim(), "|unset");
  assert.doesNotMatch(given.stderr, /agent-sim/);
});
