#!/usr/bin/env node
// Runs a program against the simulator: node tests/agent-sim/with-simulator.mjs [--hostile] [--] PROGRAM [ARGS...]
// Unless LOCAL_AGENT_URL is set, the simulator starts on free loopback ports, LOCAL_AGENT_URL (and
// GATEWAY_URL when unset) point the program at it, and it stops when the program ends. The
// program's exit status is this command's exit status.
import { spawn } from "node:child_process";
import { startSimulator } from "./server.mjs";

function parse(argv) {
  let hostile = false;
  let i = 0;
  for (; i < argv.length; i += 1) {
    if (argv[i] === "--hostile") hostile = true;
    else if (argv[i] === "--") {
      i += 1;
      break;
    } else break;
  }
  return { hostile, command: argv.slice(i) };
}

function run(command, env) {
  const child = spawn(command[0], command.slice(1), { stdio: "inherit", env });
  const forward = (signal) => () => child.kill(signal);
  const handlers = { SIGINT: forward("SIGINT"), SIGTERM: forward("SIGTERM"), SIGHUP: forward("SIGHUP") };
  for (const [signal, handler] of Object.entries(handlers)) process.on(signal, handler);
  return new Promise((resolve) => {
    child.once("error", (error) => {
      process.stderr.write(`agent-sim: cannot start ${command[0]}: ${error.message}\n`);
      resolve(127);
    });
    child.once("exit", (code, signal) => {
      for (const [name, handler] of Object.entries(handlers)) process.off(name, handler);
      resolve(code ?? 128 + (signalNumbers[signal] ?? 1));
    });
  });
}

const signalNumbers = { SIGHUP: 1, SIGINT: 2, SIGKILL: 9, SIGTERM: 15 };

async function main() {
  const { hostile, command } = parse(process.argv.slice(2));
  if (command.length === 0) {
    process.stderr.write("usage: node tests/agent-sim/with-simulator.mjs [--hostile] [--] PROGRAM [ARGS...]\n");
    return 2;
  }
  if (process.env.LOCAL_AGENT_URL !== undefined) return run(command, process.env);
  const sim = await startSimulator({ hostile });
  process.stderr.write(`agent-sim: agent ${sim.agentUrl} gateway ${sim.gatewayUrl} control ${sim.controlUrl}\n`);
  const env = { ...process.env, LOCAL_AGENT_URL: sim.agentUrl };
  if (env.GATEWAY_URL === undefined) env.GATEWAY_URL = sim.gatewayUrl;
  try {
    return await run(command, env);
  } finally {
    await sim.close();
  }
}

main().then(
  (code) => process.exit(code),
  (error) => {
    process.stderr.write(`agent-sim: ${error.stack}\n`);
    process.exit(1);
  },
);
