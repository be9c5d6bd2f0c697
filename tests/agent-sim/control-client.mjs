// What tests use to drive the simulator: a client of the control port, and spawnSimulator(), which
// runs server.mjs as a child process (for tests that start the program against it).
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const serverPath = join(dirname(fileURLToPath(import.meta.url)), "server.mjs");

export class ControlClient {
  constructor(controlUrl) {
    this.controlUrl = controlUrl.replace(/\/$/, "");
  }

  async call(method, path, body) {
    const response = await fetch(this.controlUrl + path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const payload = await response.json();
    if (!response.ok)
      throw new Error(`agent-sim control ${method} ${path}: ${payload?.error?.message ?? response.status}`);
    return payload;
  }

  async log() {
    return (await this.call("GET", "/log")).entries;
  }

  clearLog() {
    return this.call("DELETE", "/log");
  }

  reset() {
    return this.call("POST", "/reset");
  }

  async scenario(script) {
    return (await this.call("POST", "/scenario", script)).scenario;
  }

  async scenarios() {
    return (await this.call("GET", "/scenarios")).scenarios;
  }

  removeScenario(id) {
    return this.call("DELETE", `/scenario/${encodeURIComponent(id)}`);
  }

  clearScenarios() {
    return this.call("DELETE", "/scenarios");
  }

  hostile(on) {
    return this.call("POST", "/hostile", { on });
  }

  // finishAfterPolls: polls until a new job completes, or null for never.
  jobDefault(finishAfterPolls) {
    return this.call("POST", "/jobs", { finishAfterPolls });
  }

  jobs() {
    return this.call("GET", "/jobs");
  }

  async handoff({ polls, email } = {}) {
    return (await this.call("POST", "/handoff", { polls, email })).job;
  }

  async signIn(email) {
    return (await this.call("POST", "/session", email === undefined ? {} : { email })).session;
  }

  signOut() {
    return this.call("DELETE", "/session");
  }

  /** Lets the connected route degrade over the next status polls (`nodes`: the exits it falls back to). */
  async degrade(nodes) {
    return (await this.call("POST", "/degrade", nodes === undefined ? {} : { nodes })).degradation;
  }

  async state() {
    return (await this.call("GET", "/state")).states;
  }
}

// Starts server.mjs; resolves once it printed its address line. stop() sends SIGTERM and waits.
export function spawnSimulator({
  agentPort = 0,
  gatewayPort = 0,
  controlPort = 0,
  hostile = false,
  stderr = "inherit",
} = {}) {
  const args = [
    serverPath,
    "--agent-port",
    String(agentPort),
    "--gateway-port",
    String(gatewayPort),
    "--control-port",
    String(controlPort),
  ];
  if (hostile) args.push("--hostile");
  const child = spawn(process.execPath, args, { stdio: ["ignore", "pipe", stderr] });
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    const onExit = ({ code, signal }) =>
      reject(new Error(`agent-sim exited before listening (code ${code}, signal ${signal})`));
    exited.then(onExit);
    child.once("error", reject);
    lines.once("line", (line) => {
      let urls;
      try {
        urls = JSON.parse(line);
      } catch {
        child.kill("SIGTERM");
        reject(new Error(`agent-sim printed no address line: ${line}`));
        return;
      }
      resolve({
        agentUrl: urls.agent,
        gatewayUrl: urls.gateway,
        controlUrl: urls.control,
        control: new ControlClient(urls.control),
        child,
        exited,
        stop: () => {
          if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
          return exited;
        },
      });
    });
  });
}
