// Starts one of our programs under WebKitWebDriver with its own home folder, so every test sees
// a fresh user unless it passes a home of its own (to test what survives a restart).
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Session } from "./webdriver.mjs";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const buildDir = process.env.WARDERLYN_BUILD_DIR ?? path.join(repoRoot, "build");
export const programs = {
  desktop: path.join(buildDir, "warderlyn"),
  installer: path.join(buildDir, "install-warderlyn"),
};
export const artifactsDir = path.join(buildDir, "test-artifacts");

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export function makeHome() {
  return mkdtempSync(path.join(tmpdir(), "warderlyn-home-"));
}

/**
 * Launches `program` ("desktop" or "installer"). `env` adds to (or, with value undefined,
 * removes from) the environment the program sees. Returns { session, home, stop }.
 */
export async function launch(program = "desktop", { env = {}, home } = {}) {
  const ownHome = !home;
  home ??= makeHome();
  const port = await freePort();
  const childEnv = { ...process.env, HOME: home, WARDERLYN_AUTOMATION: "1" };
  delete childEnv.LOCAL_AGENT_URL;
  delete childEnv.GATEWAY_URL;
  for (const [key, value] of Object.entries(env)) {
    if (value === undefined) delete childEnv[key];
    else childEnv[key] = value;
  }
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env: childEnv, stdio: ["ignore", "ignore", "pipe"] });
  let driverLog = "";
  driver.stderr.on("data", (chunk) => (driverLog += chunk));

  const baseUrl = `http://127.0.0.1:${port}`;
  let session;
  const deadline = Date.now() + 20000;
  for (;;) {
    try {
      session = await Session.create(baseUrl, {
        "webkitgtk:browserOptions": { binary: programs[program] ?? program, args: [] },
      });
      break;
    } catch (error) {
      if (Date.now() > deadline) {
        driver.kill();
        throw new Error(`could not start ${program}: ${error.message}\n${driverLog}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
  }

  const stop = async () => {
    const programPids = childPids(driver.pid);
    await session.close();
    // Closing the session closes the window, which ends the program; whatever is left after a
    // grace period is killed, so no test leaves a busy program polling its agent.
    const deadline = Date.now() + 3000;
    while (programPids.some(isAlive) && Date.now() < deadline) await sleep(50);
    for (const pid of programPids) if (isAlive(pid)) process.kill(pid, "SIGKILL");
    driver.kill();
    await new Promise((resolve) => (driver.exitCode !== null ? resolve() : driver.once("exit", resolve)));
    if (ownHome) rmSync(home, { recursive: true, force: true });
  };
  return { session, home, stop };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function childPids(parent) {
  try {
    return readFileSync(`/proc/${parent}/task/${parent}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** The desktop program launched against `sim` (a simulator's addresses) and booted. */
export async function launchAgainst(sim, { home, env = {} } = {}) {
  const app = await launch("desktop", { home, env: { ...env, LOCAL_AGENT_URL: sim.agentUrl, GATEWAY_URL: sim.gatewayUrl } });
  await waitForBoot(app.session);
  return app;
}

/** Our program's processes started with this home (the driver sometimes leaves one running). */
export function programsOf(home) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, "latin1").split("\0")[0];
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      if (command.endsWith("/warderlyn") && environ.includes(`HOME=${home}`)) found.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

/** Waits until the page's start-up script has finished. */
export function waitForBoot(session, timeout = 15000) {
  return session.waitFor(() => document.documentElement.dataset.booted === "true", {
    timeout,
    message: "page boot",
  });
}
