// What the interface costs the machine, measured on the built program under Xvfb beside a bare
// WebKitGTK window (bench/bare_webkit_window.cpp) in the same run. By hand, after scripts/build.sh,
// on cores the rest of the machine leaves alone:
//
//   WARDERLYN_XVFB=1 taskset -c 6,7 scripts/with-display.sh node bench/interface_cost_bench.mjs \
//     [--rounds 5] [--seconds 30] [--only bundle,startup,pages,cpu]
//     [--cases static,raf,shown,suite,calls,minimised]
//
// Every figure is min/median/max over the rounds, printed beside its baseline; the verdicts
// compare medians. Warderlyn runs signed in against the simulated agent, not connected, nothing
// touched; both windows are 1400 x 900.
//   bundle   the interface files, and the largest of those the page loads at start;
//   startup  spawn to the interface's first call to the native side (bench/first_call_probe.c
//            notes it in both programs), and the total PSS of the UI, web and network processes
//            10 s later; the bare window loads the same interface files, with no native side;
//   pages    the same PSS after opening every suite page once (both under WebKitWebDriver);
//   cpu      CPU of the whole process tree over the window: the bare window's static page and its
//            plain requestAnimationFrame page, then Warderlyn's dashboard shown and idle, the
//            suite open on its Help Center (through the menu-bar menu) and the window minimised;
//            beside them the rAF page painted without compositing, as Warderlyn paints on a
//            machine without a GPU (raf-uncomposited); and the suite's refreshes as bare calls
//            (calls): its page's own timers stopped, the same calls at the same rate made by a
//            loop in the page that does nothing with their replies, which is what the rate the
//            refreshes are asked for costs through the bridge alone;
//            --cases measures only those named (e.g. static,suite), which keeps a locked run short.
// Goals: the dashboard at most the rAF page's CPU, the suite at most 2x the static page's,
// minimised at most 1 % of a core; start-up and memory at most 1.1x the bare window.
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync } from "node:zlib";
import { spawnSimulator } from "../tests/agent-sim/control-client.mjs";
import { pollUntil, sleep } from "../tests/e2e/support/poll.mjs";
import { launch, makeHome } from "../tests/e2e/support/program.mjs";
import { TrayMenu } from "../tests/e2e/support/tray.mjs";
import { xdotool } from "../tests/e2e/support/x11.mjs";
import { cpuShare, fmt, machineLoad, pidsByHome, stats, totalPss } from "./measure.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = process.env.WARDERLYN_BUILD_DIR ?? path.join(root, "build");
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const rounds = Number(option("rounds", 5));
const seconds = Number(option("seconds", 30));
const only = option("only", "bundle,startup,pages,cpu").split(",");
const cpuCases = ["static", "raf", "raf-uncomposited", "shown", "suite", "calls", "minimised"];
const cases = option("cases", cpuCases.join(",")).split(",");
for (const name of cases) if (!cpuCases.includes(name)) throw new Error(`unknown case ${name}`);
const size = ["1400", "900"];

const desktopProgram = path.join(buildDir, "warderlyn");
const bareProgram = path.join(buildDir, "bench", "bare_webkit_window");
const probe = path.join(buildDir, "bench", "libwarderlyn_first_call_probe.so");
const interfaceDir = path.join(buildDir, "interface", "desktop");
for (const file of [desktopProgram, bareProgram, probe, interfaceDir])
  if (!existsSync(file)) throw new Error(`${file} is missing: run scripts/build.sh first`);
const bareInterface = ["interface", interfaceDir];
const programNames = ["warderlyn", "bare_webkit_window"];

let allOk = true;
const verdict = (ok) => {
  allOk &&= ok;
  return ok ? "PASS" : "FAIL";
};
const median = (values) => stats(values).median;
const row = (label, values, unit, digits = 1) => `  ${label.padEnd(46)} ${fmt(values, digits).padStart(20)} ${unit}`;

async function visibleWindow(pid) {
  const window = await pollUntil(
    () => xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", ".").split("\n")[0],
    { timeout: 30000, message: `a window of process ${pid}` },
  );
  xdotool("windowsize", "--sync", window, ...size);
  return window;
}

async function stop(child) {
  if (child.exitCode !== null) return;
  child.kill("SIGTERM");
  await Promise.race([new Promise((resolve) => child.once("exit", resolve)), sleep(5000)]);
  if (child.exitCode === null) child.kill("SIGKILL");
}

/** One program started straight from here (no driver), with a fresh home; `run` gets its pid. */
async function withProgram(program, args, env, run) {
  const home = makeHome();
  const child = spawn(program, args, {
    env: { ...process.env, HOME: home, ...env },
    stdio: ["ignore", "ignore", "ignore"],
  });
  try {
    return await run(child.pid, process.hrtime.bigint());
  } finally {
    await stop(child);
    rmSync(home, { recursive: true, force: true });
  }
}

let sim = null;
async function agent() {
  if (!sim) {
    sim = await spawnSimulator({});
    // An agent session opens the sign-in gate at start, so the dashboard is what shows.
    await sim.control.signIn("bench@example.com");
  }
  return { LOCAL_AGENT_URL: sim.agentUrl, GATEWAY_URL: sim.gatewayUrl };
}

// ---- bundle

function bundle() {
  const files = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const file = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(file);
      else files.push({ name: path.relative(interfaceDir, file), bytes: statSync(file).size });
    }
  };
  walk(interfaceDir);
  const total = files.reduce((sum, file) => sum + file.bytes, 0);
  const stored = files.reduce(
    (sum, file) => sum + brotliCompressSync(readFileSync(path.join(interfaceDir, file.name))).length,
    0,
  );
  return { files, total, stored };
}

/**
 * The interface files a page of the same files loads at start: the bare window runs the same
 * start-up as the program (only its commands fail) and lists what it served.
 */
async function loadedAtStart() {
  const log = path.join(tmpdir(), `warderlyn-served-${process.pid}`);
  rmSync(log, { force: true });
  await withProgram(bareProgram, bareInterface, { BARE_WINDOW_SERVED_LOG: log }, async (pid) => {
    await visibleWindow(pid);
    await sleep(8000);
  });
  const names = new Set(readFileSync(log, "utf8").split("\n").filter(Boolean));
  rmSync(log, { force: true });
  return names;
}

// ---- start-up and memory after start

async function startupRound(program, args, env) {
  const marker = path.join(tmpdir(), `warderlyn-first-call-${process.pid}`);
  rmSync(marker, { force: true });
  return withProgram(
    program,
    args,
    { ...env, LD_PRELOAD: probe, WARDERLYN_FIRST_CALL_FILE: marker },
    async (pid, spawned) => {
      const noted = await pollUntil(() => existsSync(marker) && readFileSync(marker, "utf8").endsWith("\n"), {
        timeout: 30000,
        interval: 5,
        message: "the interface's first call",
      }).then(() => BigInt(readFileSync(marker, "utf8").trim()));
      await visibleWindow(pid);
      await sleep(10000);
      rmSync(marker, { force: true });
      return { startMs: Number(noted - spawned) / 1e6, pss: totalPss(pid) };
    },
  );
}

// ---- memory after every suite page

function suitePages() {
  const source = readFileSync(path.join(root, "ui", "src", "suite", "routes.ts"), "utf8");
  return [...source.matchAll(/\[\s*"([\w-]+)",\s*"([\w/-]+)",\s*"\w+",\s*\[([^\]]*)\]/g)].map((match) => ({
    path: match[2],
    trail: [...match[3].matchAll(/"([^"]+)"/g)].map((label) => label[1]),
  }));
}

/** The pid of a program started under the driver, once its window shows and its page has booted. */
async function bootedWindow(app) {
  const [pid] = await pollUntil(
    () => {
      const found = pidsByHome(app.home, programNames);
      return found.length ? found : null;
    },
    { message: "the program's process" },
  );
  await visibleWindow(pid);
  await app.session.waitFor(() => document.documentElement.dataset.booted === "true", {
    timeout: 20000,
    message: "page boot",
  });
  return pid;
}

async function pagesRound(program, args, env) {
  const app = await launch(program, { env, args });
  try {
    const pid = await bootedWindow(app);
    let missed = 0;
    let shown = null;
    for (const page of suitePages()) {
      await app.session.execute((hash) => (window.location.hash = `#/suite/${hash}`), page.path);
      // A page shows once the breadcrumb holds its parents and a new last crumb: the device page
      // names its last crumb after the device, not its route.
      shown = await app.session
        .waitFor(
          (parents, before) => {
            const trail = document.getElementById("suite-breadcrumb");
            if (!trail) return null;
            const buttons = [...trail.querySelectorAll(".suite-breadcrumb-btn")].map((crumb) => crumb.textContent);
            const current = trail.querySelector(".suite-breadcrumb-current")?.textContent;
            return buttons.join("\n") === parents.join("\n") && current !== before ? current : null;
          },
          { timeout: 10000, message: page.trail.join(" > ") },
          page.trail.slice(0, -1),
          shown,
        )
        .catch(() => {
          missed += 1;
          return null;
        });
      await sleep(300);
    }
    await sleep(3000);
    return { pss: totalPss(pid), missed };
  } finally {
    await app.stop();
  }
}

// ---- idle CPU

const bareCases = {
  static: ["static", {}],
  raf: ["raf", {}],
  "raf-uncomposited": ["raf", { WEBKIT_DISABLE_COMPOSITING_MODE: "1" }],
};

async function bareCpu(name) {
  const [mode, env] = bareCases[name];
  return withProgram(bareProgram, [mode], env, async (pid) => {
    await visibleWindow(pid);
    await sleep(5000);
    return cpuShare(pid, seconds);
  });
}

async function desktopCpu() {
  return withProgram(desktopProgram, [], await agent(), async (pid) => {
    const window = await visibleWindow(pid);
    // The HUD fades after 5 s without a pointer, as it does for a user.
    await sleep(10000);
    const figures = {};
    if (cases.includes("shown")) figures.shown = await cpuShare(pid, seconds);
    if (!cases.includes("suite") && !cases.includes("minimised")) return figures;
    const menu = await TrayMenu.find({ pid });
    if (cases.includes("suite")) {
      // "Docs" opens the suite on its Help Center.
      menu.click("Docs");
      await sleep(3000);
      figures.suite = await cpuShare(pid, seconds);
      menu.click("Dashboard");
      await sleep(2000);
    }
    if (cases.includes("minimised")) {
      xdotool("windowminimize", "--sync", window);
      await sleep(3000);
      figures.minimised = await cpuShare(pid, seconds);
    }
    return figures;
  });
}

// The calls of the status round (every 5 s) and of the refresh interval (every 15 s), in order.
const statusRound = [
  "agent_status",
  "gateway_health",
  "platform_status",
  "agent_metrics_summary",
  "agent_account_summary",
  "agent_secure_dns_summary",
  "agent_get_expertise",
  "agent_profiles_catalog",
];

async function callsAloneCpu() {
  const app = await launch(desktopProgram, { env: await agent() });
  try {
    const pid = await bootedWindow(app);
    await app.session.execute(() => (window.location.hash = "#/suite/settings/help-center"));
    await sleep(3000);
    await app.session.execute((calls) => {
      // Timers and intervals share their ids, and a new one's id is above every earlier one's.
      const newest = setTimeout(() => {}, 0);
      for (let id = 1; id <= newest; id += 1) clearInterval(id);
      const round = async (names) => {
        for (const name of names) await window.__WARDERLYN__.invoke(name).catch(() => null);
      };
      setInterval(() => void round(calls), 5000);
      setInterval(() => void round(calls.slice(1)), 15000);
    }, statusRound);
    await sleep(5000);
    return await cpuShare(pid, seconds);
  } finally {
    await app.stop();
  }
}

// ---- the run

console.log(`Interface cost, ${rounds} rounds, min/median/max; machine load ${machineLoad()} at the start`);
try {
  if (only.includes("bundle")) {
    const { files, total, stored } = bundle();
    const largest = [...files].sort((a, b) => b.bytes - a.bytes)[0];
    const loaded = await loadedAtStart();
    const atStart = files.filter((file) => loaded.has(file.name));
    const largestAtStart = [...atStart].sort((a, b) => b.bytes - a.bytes)[0];
    const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
    console.log("Interface bundle (the bare window loads the same files)");
    console.log(
      `  ${files.length} files, ${kib(total)} (${kib(stored)} brotli, as embedded); largest ${largest.name} ${kib(largest.bytes)}`,
    );
    console.log(
      `  loaded at start: ${atStart.length} files, ${kib(atStart.reduce((sum, file) => sum + file.bytes, 0))}; ` +
        `largest ${largestAtStart?.name} ${kib(largestAtStart?.bytes ?? 0)}`,
    );
  }

  if (only.includes("startup")) {
    const bare = [];
    const desktop = [];
    const env = await agent();
    for (let round = 0; round < rounds; round += 1) {
      // Alternating, so neither always starts on a warmer cache.
      const order = round % 2 ? ["desktop", "bare"] : ["bare", "desktop"];
      for (const which of order) {
        if (which === "bare") bare.push(await startupRound(bareProgram, bareInterface, {}));
        else desktop.push(await startupRound(desktopProgram, [], env));
      }
    }
    const startRatio = median(desktop.map((r) => r.startMs)) / median(bare.map((r) => r.startMs));
    const pssRatio = median(desktop.map((r) => r.pss)) / median(bare.map((r) => r.pss));
    console.log("Start-up: spawn to the interface's first call, ms");
    console.log(
      row(
        "bare window, same interface files",
        bare.map((r) => r.startMs),
        "ms",
        0,
      ),
    );
    console.log(
      row(
        "Warderlyn",
        desktop.map((r) => r.startMs),
        "ms",
        0,
      ),
    );
    console.log(`  ratio ${startRatio.toFixed(2)} (goal at most 1.1)   ${verdict(startRatio <= 1.1)}`);
    console.log("Memory 10 s after start: total PSS of the UI, web and network processes, MiB");
    console.log(
      row(
        "bare window, same interface files",
        bare.map((r) => r.pss),
        "MiB",
      ),
    );
    console.log(
      row(
        "Warderlyn",
        desktop.map((r) => r.pss),
        "MiB",
      ),
    );
    console.log(`  ratio ${pssRatio.toFixed(2)} (goal at most 1.1)   ${verdict(pssRatio <= 1.1)}`);
  }

  if (only.includes("pages")) {
    const bare = [];
    const desktop = [];
    const env = await agent();
    for (let round = 0; round < rounds; round += 1) {
      bare.push(await pagesRound(bareProgram, bareInterface, {}));
      desktop.push(await pagesRound("desktop", [], env));
    }
    const ratio = median(desktop.map((r) => r.pss)) / median(bare.map((r) => r.pss));
    const pages = suitePages().length;
    console.log(`Memory after opening each of the ${pages} suite pages once (under the driver), MiB`);
    console.log(
      row(
        `bare window (pages not shown: ${Math.max(...bare.map((r) => r.missed))})`,
        bare.map((r) => r.pss),
        "MiB",
      ),
    );
    console.log(
      row(
        `Warderlyn (pages not shown: ${Math.max(...desktop.map((r) => r.missed))})`,
        desktop.map((r) => r.pss),
        "MiB",
      ),
    );
    console.log(`  ratio ${ratio.toFixed(2)} (goal at most 1.1)   ${verdict(ratio <= 1.1)}`);
  }

  if (only.includes("cpu")) {
    const figures = Object.fromEntries(cpuCases.map((name) => [name, []]));
    for (let round = 0; round < rounds; round += 1) {
      for (const name of Object.keys(bareCases)) if (cases.includes(name)) figures[name].push(await bareCpu(name));
      const desktop = cases.some((name) => ["shown", "suite", "minimised"].includes(name)) ? await desktopCpu() : {};
      for (const key of ["shown", "suite", "minimised"]) if (desktop[key]) figures[key].push(desktop[key]);
      if (cases.includes("calls")) figures.calls.push(await callsAloneCpu());
    }
    const totals = (key) => figures[key].map((figure) => figure.total);
    const split = (key) => {
      const last = figures[key].at(-1).byName;
      return Object.entries(last)
        .sort((a, b) => b[1] - a[1])
        .map(([name, value]) => `${name} ${value.toFixed(1)}`)
        .join(", ");
    };
    console.log(
      `Idle CPU over ${seconds} s, % of one core (program and its WebKit processes; last round split by process)`,
    );
    const rows = [
      ["bare window, static page", "static"],
      ["bare window, requestAnimationFrame page", "raf"],
      ["  the same, painted without compositing", "raf-uncomposited"],
      ["Warderlyn dashboard, shown, idle", "shown"],
      ["Warderlyn suite open, idle", "suite"],
      ["  its refreshes' calls alone, replies unused", "calls"],
      ["Warderlyn minimised", "minimised"],
    ];
    for (const [label, key] of rows)
      if (cases.includes(key)) console.log(`${row(label, totals(key), "%")}   (${split(key)})`);
    const measured = (...keys) => keys.every((key) => cases.includes(key));
    if (measured("shown", "raf")) {
      const shown = median(totals("shown"));
      console.log(
        `  dashboard / rAF page ${(shown / median(totals("raf"))).toFixed(2)} (goal at most 1)   ${verdict(shown <= median(totals("raf")))}`,
      );
    }
    if (measured("shown", "raf-uncomposited"))
      console.log(
        `  dashboard / rAF page painted without compositing ${(median(totals("shown")) / median(totals("raf-uncomposited"))).toFixed(2)} (for comparison)`,
      );
    if (measured("suite", "static")) {
      const suiteRatio = median(totals("suite")) / Math.max(median(totals("static")), 0.1);
      console.log(`  suite / static page ${suiteRatio.toFixed(2)} (goal at most 2)   ${verdict(suiteRatio <= 2)}`);
    }
    if (measured("calls", "static"))
      console.log(
        `  the suite's calls alone / static page ${(median(totals("calls")) / Math.max(median(totals("static")), 0.1)).toFixed(2)} (for comparison)`,
      );
    if (measured("minimised"))
      console.log(
        `  minimised ${median(totals("minimised")).toFixed(2)} % (goal at most 1 %)   ${verdict(median(totals("minimised")) <= 1)}`,
      );
  }
} finally {
  await sim?.stop();
}
console.log(`machine load ${machineLoad()} at the end; ${allOk ? "every goal met" : "some goals missed"}`);
