#!/usr/bin/env node
// Simulated local agent and gateway on loopback, with a control port for tests.
//   node tests/agent-sim/server.mjs [--agent-port N] [--gateway-port N] [--control-port N] [--hostile]
// Prints one JSON line with the three base URLs once listening, and nothing else on stdout.
import http from "node:http";
import { realpathSync } from "node:fs";
import { readdir } from "node:fs/promises";
import { basename, dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { controlRoutes } from "./lib/control.mjs";
import { Simulator } from "./lib/simulator.mjs";

const here = dirname(fileURLToPath(import.meta.url));

// Every routes/*.mjs is a family: it exports register(routes) and optionally createState() and family.
export async function loadFamilies(folder = join(here, "routes")) {
  const files = (await readdir(folder)).filter((f) => f.endsWith(".mjs")).sort();
  const families = [];
  for (const file of files) {
    const module = await import(pathToFileURL(join(folder, file)).href);
    if (typeof module.register !== "function") throw new Error(`routes/${file} exports no register(routes)`);
    families.push({
      name: module.family ?? basename(file, ".mjs"),
      createState: module.createState,
      register: module.register,
    });
  }
  return families;
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", reject);
      resolve(`http://127.0.0.1:${server.address().port}`);
    });
  });
}

function closeServer(server) {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

// options: agentPort, gatewayPort, controlPort (0 = any free port, the default), hostile,
// families (extra family modules, e.g. a test's own {name, createState, register}).
export async function startSimulator(options = {}) {
  const { agentPort = 0, gatewayPort = 0, controlPort = 0, hostile = false, families = [] } = options;
  const simulator = new Simulator([...(await loadFamilies()), ...families], { hostile });
  const agent = http.createServer({ keepAliveTimeout: 30_000 });
  const gateway = http.createServer({ keepAliveTimeout: 30_000 });
  simulator.attach(agent, "agent");
  simulator.attach(gateway, "gateway");
  const handleControl = controlRoutes(simulator);
  const control = http.createServer((req, res) => {
    handleControl(req, res).catch((error) => {
      process.stderr.write(`agent-sim control: ${error.stack}\n`);
      res.destroy();
    });
  });
  const servers = [agent, gateway, control];
  try {
    const agentUrl = await listen(agent, agentPort);
    const gatewayUrl = await listen(gateway, gatewayPort);
    const controlUrl = await listen(control, controlPort);
    simulator.origins = { agent: agentUrl, gateway: gatewayUrl };
    return {
      agentUrl,
      gatewayUrl,
      controlUrl,
      simulator,
      close: () => Promise.all(servers.map(closeServer)).then(() => undefined),
    };
  } catch (error) {
    await Promise.all(servers.filter((s) => s.listening).map(closeServer));
    throw error;
  }
}

function parseArgs(argv) {
  const options = { agentPort: 4004, gatewayPort: 4000, controlPort: 0, hostile: false };
  const ports = { "--agent-port": "agentPort", "--gateway-port": "gatewayPort", "--control-port": "controlPort" };
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    if (arg === "--hostile") {
      options.hostile = true;
    } else if (ports[arg]) {
      const value = argv[i + 1];
      i += 1;
      if (!/^\d+$/.test(value ?? "") || Number(value) > 65535)
        throw new Error(`${arg} needs a port number from 0 to 65535`);
      options[ports[arg]] = Number(value);
    } else {
      throw new Error(`unknown argument ${arg}`);
    }
  }
  return options;
}

async function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(
      `agent-sim: ${error.message}\nusage: node server.mjs [--agent-port N] [--gateway-port N] [--control-port N] [--hostile]\n`,
    );
    process.exit(2);
  }
  const sim = await startSimulator(options);
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    sim.close().then(() => process.exit(0));
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
  process.stdout.write(
    `${JSON.stringify({ agent: sim.agentUrl, gateway: sim.gatewayUrl, control: sim.controlUrl })}\n`,
  );
}

if (process.argv[1] && fileURLToPath(import.meta.url) === realpathSync(process.argv[1])) {
  main().catch((error) => {
    process.stderr.write(`agent-sim: ${error.stack}\n`);
    process.exit(1);
  });
}
