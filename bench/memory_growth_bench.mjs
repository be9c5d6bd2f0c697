// Whether the program's memory stays flat while its window sits open and nobody touches it. By
// hand, after scripts/build.sh, on cores the rest of the machine leaves alone:
//
//   WARDERLYN_XVFB=1 taskset -c 6,7 scripts/with-display.sh node bench/memory_growth_bench.mjs \
//     [--states suite,shown,map-hidden,minimised] [--warmup 10] [--minutes 60] [--interval 60]
//
// One program per state, all side by side, each signed in against the one simulated agent, its
// window 1400 x 900, started straight from here (no driver):
//   suite       the suite open on its Help Center (through the menu-bar menu);
//   shown       the dashboard shown;
//   map-hidden  the dashboard with the map hidden (its key, "m");
//   minimised   the window minimised.
// Every interval (seconds) it prints each program's PSS, MiB, by process (the program, its WebKit
// web and network processes), the tree's anonymous and shared-memory part of it, and the tree's
// CPU over the interval, % of one core. After the warm-up (minutes) it keeps sampling for the set
// minutes; the growth per hour is the slope of a least-squares line through the samples after the
// warm-up. Goal: under 10 MiB an hour for the whole process tree in every state, judged on the
// anonymous and shared-memory part: the rest of PSS is library pages shared with every other WebKit
// process on the machine, whose share jumps by tens of MiB when other programs start or end.
// WARDERLYN_BUILD_DIR names another build (one of an earlier commit, say) to measure.
import { spawn } from "node:child_process";
import { existsSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { spawnSimulator } from "../tests/agent-sim/control-client.mjs";
import { pollUntil, sleep } from "../tests/e2e/support/poll.mjs";
import { makeHome } from "../tests/e2e/support/program.mjs";
import { TrayMenu } from "../tests/e2e/support/tray.mjs";
import { xdotool } from "../tests/e2e/support/x11.mjs";
import { machineLoad, processTree } from "./measure.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = process.env.WARDERLYN_BUILD_DIR ?? path.join(root, "build");
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const states = option("states", "suite,shown,map-hidden,minimised").split(",");
const warmupMinutes = Number(option("warmup", 10));
const minutes = Number(option("minutes", 60));
const intervalSeconds = Number(option("interval", 60));
const goalMiBPerHour = 10;

const program = path.join(buildDir, "warderlyn");
if (!existsSync(program)) throw new Error(`${program} is missing: run scripts/build.sh first`);
for (const state of states)
  if (!["suite", "shown", "map-hidden", "minimised"].includes(state)) throw new Error(`unknown state ${state}`);

const kinds = [
  ["ui", (name) => name === "warderlyn"],
  ["web", (name) => name.startsWith("WebKitWebProces")],
  ["network", (name) => name.startsWith("WebKitNetworkPr")],
];
const clockTicks = 100; // USER_HZ on Linux

/** From /proc/<pid>/smaps_rollup, MiB: PSS, and its anonymous and shared-memory part. */
function rollup(pid) {
  let text = "";
  try {
    text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  } catch {
    // ended meanwhile
  }
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(text)?.[1] ?? 0) / 1024;
  return { pss: field("Pss"), held: field("Pss_Anon") + field("Pss_Shmem") };
}

/** PSS in MiB by kind of process, their total, the tree's anonymous part, and its CPU ticks so far. */
function reading(pid) {
  const figures = { ui: 0, web: 0, network: 0, total: 0, held: 0, ticks: 0 };
  for (const [child, { name, ticks }] of processTree(pid)) {
    figures.ticks += ticks;
    const kind = kinds.find(([, matches]) => matches(name))?.[0];
    if (!kind) continue;
    const { pss, held } = rollup(child);
    figures[kind] += pss;
    figures.total += pss;
    figures.held += held;
  }
  return figures;
}

/** Least-squares slope of `values` over `times` (minutes), per hour. */
function slopePerHour(times, values) {
  const n = times.length;
  if (n < 2) return NaN;
  const meanT = times.reduce((a, b) => a + b, 0) / n;
  const meanV = values.reduce((a, b) => a + b, 0) / n;
  let num = 0;
  let den = 0;
  for (let i = 0; i < n; i += 1) {
    num += (times[i] - meanT) * (values[i] - meanV);
    den += (times[i] - meanT) ** 2;
  }
  return (num / den) * 60;
}

async function stop(child) {
  if (child.exitCode !== null) return;
  child.kill("SIGTERM");
  await Promise.race([new Promise((resolve) => child.once("exit", resolve)), sleep(5000)]);
  if (child.exitCode === null) child.kill("SIGKILL");
}

async function start(state, env) {
  const home = makeHome();
  const child = spawn(program, [], { env: { ...process.env, HOME: home, ...env }, stdio: "ignore" });
  const window = await pollUntil(
    // --all: a window of this program, not one of the others named alike.
    () => xdotool("search", "--all", "--onlyvisible", "--pid", String(child.pid), "--name", ".").split("\n")[0],
    { timeout: 30000, message: `the window of the ${state} program` },
  );
  xdotool("windowsize", "--sync", window, "1400", "900");
  return { state, home, child, window, samples: [] };
}

/** Puts a started program into its state; the programs share a display, so one at a time. */
async function enter(run) {
  // The page boots and the HUD fades (5 s without a pointer) as it does for a user.
  if (run.state === "suite") {
    const menu = await TrayMenu.find({ pid: run.child.pid });
    // "Docs" opens the suite on its Help Center.
    menu.click("Docs");
  } else if (run.state === "map-hidden") {
    xdotool("windowactivate", "--sync", run.window);
    xdotool("key", "--clearmodifiers", "m");
  } else if (run.state === "minimised") {
    xdotool("windowminimize", "--sync", run.window);
  }
  await sleep(2000);
}

const fixed = (value, digits = 1) => (Number.isFinite(value) ? value.toFixed(digits) : "--");

const sim = await spawnSimulator({});
const runs = [];
async function stopAll() {
  for (const run of runs) {
    await stop(run.child);
    rmSync(run.home, { recursive: true, force: true });
  }
  await sim.stop();
}
// An hour's run is often cut short: the programs go with it.
for (const signal of ["SIGINT", "SIGTERM"]) process.once(signal, () => stopAll().finally(() => process.exit(1)));
try {
  // An agent session opens the sign-in gate at start, so the dashboard is what shows.
  await sim.control.signIn("bench@example.com");
  const env = { LOCAL_AGENT_URL: sim.agentUrl, GATEWAY_URL: sim.gatewayUrl };
  for (const state of states) runs.push(await start(state, env));
  await sleep(15000);
  for (const run of runs) await enter(run);

  console.log(
    `Memory growth, ${states.join(", ")} side by side; warm-up ${warmupMinutes} min, then ${minutes} min; ` +
      `machine load ${machineLoad()} at the start`,
  );
  console.log(
    "PSS MiB: total (program / web / network) and its anonymous part, and CPU % of one core over the interval",
  );
  const started = Date.now();
  const total = warmupMinutes + minutes;
  for (let step = 0; step * intervalSeconds <= total * 60; step += 1) {
    await sleep(Math.max(0, started + step * intervalSeconds * 1000 - Date.now()));
    const at = (Date.now() - started) / 60000;
    const cells = runs.map((run) => {
      if (run.child.exitCode !== null) return `${run.state} ended`;
      const figures = reading(run.child.pid);
      const previous = run.samples.at(-1);
      const cpu = previous ? ((figures.ticks - previous.ticks) / clockTicks / ((at - previous.at) * 60)) * 100 : NaN;
      run.samples.push({ at, ...figures });
      return (
        `${run.state} ${fixed(figures.total)} (${fixed(figures.ui)}/${fixed(figures.web)}/${fixed(figures.network)})` +
        ` anon ${fixed(figures.held)} ${fixed(cpu, 0)}%`
      );
    });
    console.log(`${fixed(at).padStart(5)} min  ${cells.join("  ")}`);
  }

  console.log(`Growth per hour after the ${warmupMinutes}-minute warm-up, MiB/h (goal under ${goalMiBPerHour})`);
  let allOk = true;
  for (const run of runs) {
    const kept = run.samples.filter((sample) => sample.at >= warmupMinutes - 1e-6);
    const times = kept.map((sample) => sample.at);
    const slope = (key) =>
      slopePerHour(
        times,
        kept.map((sample) => sample[key]),
      );
    const held = slope("held");
    const ok = Number.isFinite(held) && held < goalMiBPerHour && run.child.exitCode === null;
    allOk &&= ok;
    console.log(
      `  ${run.state.padEnd(11)} anonymous ${fixed(held).padStart(7)} ` +
        `(${fixed(kept[0]?.held)} -> ${fixed(kept.at(-1)?.held)} MiB); PSS ${fixed(slope("total"))} ` +
        `(program ${fixed(slope("ui"))}, web ${fixed(slope("web"))}, network ${fixed(slope("network"))}; ` +
        `${fixed(kept[0]?.total)} -> ${fixed(kept.at(-1)?.total)} MiB) over ${kept.length} samples   ${ok ? "PASS" : "FAIL"}`,
    );
  }
  console.log(`machine load ${machineLoad()} at the end; ${allOk ? "every goal met" : "some goals missed"}`);
} finally {
  await stopAll();
}
