// Starts one of our programs under WebKitWebDriver with its own home folder, so every test sees
// a fresh user unless it passes a home of its own (to test what survives a restart).
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { limits, pollUntil, scaled } from "./poll.mjs";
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
 * Launches `program` ("desktop", "installer" or a path) with `args`. `env` adds to (or, with value
 * undefined, removes from) the environment the program sees. Returns { session, home, ownHome, stop }:
 * a home the launch made itself (`ownHome`) is removed by `stop()`, unless it is given `keepHome`.
 */
export async function launch(program = "desktop", { env = {}, home, args = [] } = {}) {
  const binary = programs[program] ?? program;
  if (!existsSync(binary)) throw new Error(`no program at ${binary}: build it first (scripts/build.sh)`);
  const ownHome = !home;
  home ??= makeHome();
  const port = await freePort();
  // Skia paints on the processor: without a GPU its GL path runs on Mesa's software rasterizer,
  // whose painting threads crash the web process now and then on a loaded machine (a segfault in
  // swrast_dri.so under SkiaGPUWorker), which ends the driver's session.
  const childEnv = { ...process.env, HOME: home, WARDERLYN_AUTOMATION: "1", WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1" };
  delete childEnv.LOCAL_AGENT_URL;
  delete childEnv.GATEWAY_URL;
  // The per-user folders follow the test's home unless a test names its own, so no run writes
  // into the folders of whoever runs the tests (start at login's autostart entry, for one).
  delete childEnv.XDG_CONFIG_HOME;
  delete childEnv.XDG_DATA_HOME;
  // Unset, the installer would download its payload from the service at start; a test names
  // its own source.
  childEnv.WARDERLYN_INSTALLER_PAYLOAD_URL = "";
  delete childEnv.WARDERLYN_INSTALLER_PAYLOAD_APP_PATH;
  for (const [key, value] of Object.entries(env)) {
    if (value === undefined) delete childEnv[key];
    else childEnv[key] = value;
  }
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env: childEnv, stdio: ["ignore", "ignore", "pipe"] });
  let driverLog = "";
  driver.stderr.on("data", (chunk) => (driverLog += chunk));

  const baseUrl = `http://127.0.0.1:${port}`;
  let session;
  try {
    // The driver answers only once it listens, and starts the program only when asked.
    session = await pollUntil(() => Session.create(baseUrl, { "webkitgtk:browserOptions": { binary, args } }), {
      timeout: limits.long,
      interval: 150,
      message: `a session of ${program}`,
    });
  } catch (error) {
    driver.kill();
    throw new Error(`could not start ${program}: ${error.message}\n${driverLog}`);
  }

  const stop = async ({ keepHome = false } = {}) => {
    await session.close();
    // Closing the session closes the window, which ends the program; whatever is left after a
    // grace period is killed, found by its home because the driver does not always end its own
    // children, so no test leaves a busy program polling its agent. Its WebKit processes outlive
    // it by a moment (0.1-0.3 s on a quiet machine, longer on a loaded one) while the network
    // process writes the page's storage out: a program started over the same home before then
    // can read that storage as it was, so the stop lasts until they have ended too.
    const ended = () => programPids(home).length === 0;
    const gone = { interval: 50, message: `the end of the programs with HOME ${home}` };
    await pollUntil(ended, { ...gone, timeout: scaled(3000) }).catch(() => {});
    for (const pid of programPids(home)) attempt(() => process.kill(pid, "SIGKILL"));
    await pollUntil(ended, { ...gone, timeout: limits.step });
    const helpersEnded = () => webKitPids(home).length === 0;
    await pollUntil(helpersEnded, { ...gone, timeout: limits.step }).catch(() => {});
    for (const pid of webKitPids(home)) attempt(() => process.kill(pid, "SIGKILL"));
    driver.kill();
    await new Promise((resolve) => (driver.exitCode !== null ? resolve() : driver.once("exit", resolve)));
    if (ownHome && !keepHome) rmSync(home, { recursive: true, force: true });
  };
  return { session, home, ownHome, stop };
}

function attempt(fn) {
  try {
    return fn();
  } catch {
    return null;
  }
}

/**
 * The processes of our programs running with `home` as their HOME. They are known by the name
 * they were started under, which stays right when the binary is rebuilt while they run.
 */
export function programPids(home) {
  return processesWithHome(home, (command) => ["warderlyn", "install-warderlyn"].includes(path.basename(command)));
}

function processesWithHome(home, isOurs) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const command = attempt(() => readFileSync(`/proc/${entry}/cmdline`, "latin1").split("\0")[0]) ?? "";
    if (!isOurs(command)) continue;
    const environ = attempt(() => readFileSync(`/proc/${entry}/environ`, "latin1")) ?? "";
    if (environ.split("\0").includes(`HOME=${home}`)) found.push(Number(entry));
  }
  return found;
}

/** The WebKit processes (web, network) that our programs with `home` as their HOME started. */
function webKitPids(home) {
  return processesWithHome(home, (command) => /^WebKit(Web|Network)Process$/.test(path.basename(command)));
}

/** The desktop program launched against `sim` (a simulator's addresses) and booted. */
export async function launchAgainst(sim, { home, env = {} } = {}) {
  const app = await launch("desktop", {
    home,
    env: { ...env, LOCAL_AGENT_URL: sim.agentUrl, GATEWAY_URL: sim.gatewayUrl },
  });
  await waitForBoot(app.session);
  return app;
}

/** Waits until the page's start-up script has finished. */
export function waitForBoot(session, timeout = limits.long) {
  return session.waitFor(() => document.documentElement.dataset.booted === "true", {
    timeout,
    message: "page boot",
  });
}
