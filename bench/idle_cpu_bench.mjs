// Idle CPU of the program, side by side in one run with a bare WebKitGTK window that runs a plain
// requestAnimationFrame loop (bench/bare_webkit_window.cpp). By hand, after scripts/build.sh:
//
//   WARDERLYN_XVFB=1 scripts/with-display.sh node bench/idle_cpu_bench.mjs [seconds]
//
// Each figure is the CPU time of a program and all its descendants (the WebKit web and network
// processes) over the window (30 s by default), as a share of one core, at 1400 × 900:
//   - the bare window, shown, then minimised (the floor of a page that only waits);
//   - Warderlyn signed in on the dashboard, not connected, nothing touched (the HUD fades as it
//     does for a user), shown;
//   - the same Warderlyn window minimised.
// Goals: the dashboard shown within 2x the bare loop; minimised under 1 % of a core.
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { spawnSimulator } from "../tests/agent-sim/control-client.mjs";
import { pollUntil, sleep } from "../tests/e2e/support/poll.mjs";
import { makeHome } from "../tests/e2e/support/program.mjs";
import { xdotool } from "../tests/e2e/support/x11.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = process.env.WARDERLYN_BUILD_DIR ?? path.join(root, "build");
const seconds = Number(process.argv[2] ?? 30);
const settleSeconds = 10;
const clockTicks = 100; // USER_HZ on Linux
const size = ["1400", "900"];

/** CPU ticks (user + system) of every process, with its parent. */
function processTable() {
  const table = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      table.set(Number(entry), { name, ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // the process ended meanwhile
    }
  }
  return table;
}

function treeTicks(rootPid) {
  const table = processTable();
  const ticks = new Map();
  const visit = (pid) => {
    ticks.set(pid, { name: table.get(pid)?.name ?? "?", ticks: table.get(pid)?.ticks ?? 0 });
    for (const [child, info] of table) if (info.ppid === pid) visit(child);
  };
  visit(rootPid);
  return ticks;
}

/**
 * Share of one core used by `pid` and its descendants over `seconds`, in all and by process name
 * (the program, its WebKit web and network processes).
 */
async function cpuShare(pid) {
  const before = treeTicks(pid);
  const started = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = treeTicks(pid);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const share = (ticks) => (ticks / clockTicks / elapsed) * 100;
  const byName = {};
  let used = 0;
  for (const [child, { name, ticks }] of after) {
    const spent = ticks - (before.get(child)?.ticks ?? 0);
    used += spent;
    byName[name] = (byName[name] ?? 0) + share(spent);
  }
  return { total: share(used), byName };
}

function start(program, args, env) {
  const child = spawn(program, args, { env: { ...process.env, ...env }, stdio: ["ignore", "ignore", "inherit"] });
  return child;
}

async function visibleWindow(pid) {
  const window = await pollUntil(
    () => xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", ".").split("\n")[0],
    { timeout: 20000, message: `a window of process ${pid}` },
  );
  xdotool("windowsize", window, ...size);
  return window;
}

async function stop(child) {
  if (child.exitCode !== null) return;
  child.kill("SIGTERM");
  await Promise.race([new Promise((resolve) => child.once("exit", resolve)), sleep(5000)]);
  if (child.exitCode === null) child.kill("SIGKILL");
}

const bareProgram = path.join(buildDir, "bench", "bare_webkit_window");
const desktopProgram = path.join(buildDir, "warderlyn");
for (const program of [bareProgram, desktopProgram])
  if (!existsSync(program)) throw new Error(`${program} is missing: run scripts/build.sh first`);

const figures = {};

const bare = start(bareProgram, []);
try {
  const window = await visibleWindow(bare.pid);
  await sleep(settleSeconds * 1000);
  figures.bare = await cpuShare(bare.pid);
  xdotool("windowminimize", "--sync", window);
  await sleep(3000);
  figures.bareHidden = await cpuShare(bare.pid);
} finally {
  await stop(bare);
}

const sim = await spawnSimulator({});
// An agent session opens the sign-in gate at start, so the dashboard is what shows.
await sim.control.signIn("bench@example.com");
const home = makeHome();
const desktop = start(desktopProgram, [], { HOME: home, LOCAL_AGENT_URL: sim.agentUrl, GATEWAY_URL: sim.gatewayUrl });
try {
  const window = await visibleWindow(desktop.pid);
  await sleep(settleSeconds * 1000);
  figures.shown = await cpuShare(desktop.pid);
  xdotool("windowminimize", "--sync", window);
  await sleep(3000);
  figures.hidden = await cpuShare(desktop.pid);
} finally {
  await stop(desktop);
  await sim.stop();
  rmSync(home, { recursive: true, force: true });
}

const percent = (value) => `${value.toFixed(1).padStart(6)} %`;
const parts = ({ byName }) =>
  Object.entries(byName)
    .sort((a, b) => b[1] - a[1])
    .map(([name, value]) => `${name} ${value.toFixed(1)}`)
    .join(", ");
console.log(`Idle CPU over ${seconds} s at ${size.join(" x ")}, share of one core (program and its WebKit processes)`);
const rows = [
  ["bare WebKitGTK window, requestAnimationFrame loop", figures.bare],
  ["the bare window minimised", figures.bareHidden],
  ["Warderlyn dashboard, shown", figures.shown],
  ["Warderlyn dashboard, window minimised", figures.hidden],
];
for (const [label, figure] of rows) console.log(`  ${label.padEnd(50)} ${percent(figure.total)}   (${parts(figure)})`);
console.log(
  `  shown / bare: ${(figures.shown.total / figures.bare.total).toFixed(2)} (goal at most 2); ` +
    `minimised: goal under 1 %`,
);
