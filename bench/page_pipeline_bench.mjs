// The agent pipeline as the page sees it, measured on the built program under Xvfb. By hand:
//
//   cmake --build build && WARDERLYN_XVFB=1 scripts/with-display.sh node bench/page_pipeline_bench.mjs \
//     [--program build/warderlyn] [--rounds 5]
//
// Each figure is printed with its baseline from the same run, as min/median/max over the rounds.
// The agent is bench/bench_agent_server; bench/main_loop_probe.c is loaded into the program to
// read its main loop's largest gap and to provide a name lookup that never answers.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { launch, programPids, waitForBoot } from "../tests/e2e/support/program.mjs";
import { pollUntil } from "../tests/e2e/support/poll.mjs";
import { fmt, machineLoad, stats } from "./measure.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = process.env.WARDERLYN_BUILD_DIR ?? path.join(here, "..", "build");
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const program = path.resolve(option("program", path.join(buildDir, "warderlyn")));
const rounds = Number(option("rounds", 5));
// --only a,b runs just those parts: trips, memory, open, burst, large, kinds, four, six, lookup.
const only = option("only", "trips,memory,open,burst,large,kinds,four,six,lookup").split(",");
const server = path.join(buildDir, "bench", "bench_agent_server");
const probe = path.join(buildDir, "bench", "libwarderlyn_main_loop_probe.so");
const probeFile = path.join(tmpdir(), `warderlyn-probe-${process.pid}`);

const verdict = (ok) => (ok ? "PASS" : "FAIL");
let allOk = true;
const report = (ok, line) => {
  allOk &&= ok;
  console.log(`${line}   ${verdict(ok)}`);
};

async function startAgent() {
  const child = spawn(server, ["serve"], { stdio: ["pipe", "pipe", "inherit"] });
  const [line] = await new Promise((resolve) =>
    createInterface({ input: child.stdout }).once("line", (l) => resolve([l])),
  );
  return { url: JSON.parse(line).url, stop: () => child.stdin.end() };
}

async function startProgram(agentUrl, gatewayUrl) {
  const app = await launch(program, {
    env: { LOCAL_AGENT_URL: agentUrl, GATEWAY_URL: gatewayUrl, LD_PRELOAD: probe, WARDERLYN_PROBE_FILE: probeFile },
  });
  await waitForBoot(app.session);
  await app.session.command("POST", "/timeouts", { script: 600000 });
  const [pid] = programPids(app.home);
  // The page's own start-up calls settle first.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  return { ...app, pid };
}

const probeWindow = (pid) => {
  process.kill(pid, "SIGWINCH");
  return new Promise((resolve) => setTimeout(resolve, 50));
};
async function probeGap(pid) {
  rmSync(probeFile, { force: true });
  process.kill(pid, "SIGUSR2");
  await pollUntil(() => existsSync(probeFile) && readFileSync(probeFile, "utf8").endsWith("\n"), {
    timeout: 10000,
    interval: 20,
    message: "the main-loop probe's reading",
  });
  return Number(readFileSync(probeFile, "utf8"));
}

const residentKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);

// Page side: the mean round trip of `calls` sequential invocations, in ms.
const meanRoundTrip = async (command, calls) => {
  const start = performance.now();
  for (let i = 0; i < calls; i += 1) await window.__WARDERLYN__.invoke(command).catch(() => null);
  return (performance.now() - start) / calls;
};

// The large replies the agent serves, by command: what each one is, and how the page tells it
// came out right.
const largeReplies = {
  records: "agent_ids_ips_alerts",
  string: "agent_firewall_summary",
  numbers: "agent_ids_ips_summary",
  records23: "agent_wifi_security_posture",
};

// Page side: while `hanging` calls that never answer and `large` replies of `command` (63 MiB
// records unless told) run (or, with none, for two seconds), a 16 ms timer and back-to-back
// synchronous calls note their largest gap and round trip. Reports when each call settled and
// whether the large replies came out right.
const underLoad = async (hanging, large, command = "agent_ids_ips_alerts") => {
  let timerGap = 0;
  let last = performance.now();
  const timer = setInterval(() => {
    const now = performance.now();
    timerGap = Math.max(timerGap, now - last);
    last = now;
  }, 16);
  let running = true;
  let syncTrip = 0;
  const sync = (async () => {
    while (running) {
      const start = performance.now();
      await window.__WARDERLYN__.invoke("get_config");
      syncTrip = Math.max(syncTrip, performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
  })();
  const start = performance.now();
  const settle = (p) =>
    p.then(
      (v) => ({ at: performance.now() - start, v }),
      (e) => ({ at: performance.now() - start, e: String(e) }),
    );
  const calls = [];
  for (let i = 0; i < hanging; i += 1) calls.push(settle(window.__WARDERLYN__.invoke("agent_firewall_policy")));
  const big = [];
  for (let i = 0; i < large; i += 1) big.push(settle(window.__WARDERLYN__.invoke(command)));
  if (!hanging && !large) await new Promise((resolve) => setTimeout(resolve, 2000));
  const hung = await Promise.all(calls);
  const done = await Promise.all(big);
  running = false;
  await sync;
  clearInterval(timer);
  const right = (v) =>
    typeof v === "string"
      ? v.length > 1000000 && v.startsWith("alert on host ")
      : Array.isArray(v) &&
        v.length > 1000 &&
        (typeof v[0] === "number" ? v.every((n) => typeof n === "number") : v.at(-1).id === "item-" + (v.length - 1));
  return {
    timerGap,
    syncTrip,
    measured: {
      hangingLatest: Math.max(0, ...hung.map((c) => c.at)),
      hangingTexts: [...new Set(hung.map((c) => c.e ?? "resolved"))],
      large: done.map((c) => ({ at: c.at, right: right(c.v), error: c.e })),
    },
  };
};

async function roundTrips(app, agentUrl) {
  const bare = [];
  const status = [];
  for (let r = 0; r < rounds; r += 1) {
    bare.push(await app.session.execute(meanRoundTrip, "bench_no_such_command", 500));
    status.push(await app.session.execute(meanRoundTrip, "agent_status", 500));
  }
  const curl = JSON.parse(
    execFileSync(server, ["curl", `${agentUrl}/v1/local-agent/status`, "500", String(rounds)], { encoding: "utf8" }),
  ).map((us) => us / 1000);
  const ratios = status.map((s, i) => s / (bare[i] + curl[i]));
  report(
    stats(ratios).median <= 1.3,
    `agent_status round trip ${fmt(status, 3)} ms; bare script message ${fmt(bare, 3)} ms + blocking libcurl ${fmt(curl, 3)} ms; ratio ${fmt(ratios)} (limit 1.3x)`,
  );
}

async function hangingWithLargeReply(app) {
  const idle = [];
  const loaded = [];
  for (let r = 0; r < rounds; r += 1) {
    await probeWindow(app.pid);
    const quiet = await app.session.execute(underLoad, 0, 0);
    idle.push({ ...quiet, mainGap: await probeGap(app.pid) });
    await probeWindow(app.pid);
    const busy = await app.session.execute(underLoad, 50, 1);
    loaded.push({ ...busy, mainGap: await probeGap(app.pid) });
  }
  const latest = loaded.map((l) => l.measured.hangingLatest / 1000);
  const texts = [...new Set(loaded.flatMap((l) => l.measured.hangingTexts))];
  report(
    stats(latest).max <= 6.5 && texts.length === 1 && texts[0] === "local-agent unavailable",
    `50 hanging calls beside one 63 MiB reply: the last settled at ${fmt(latest)} s with ${JSON.stringify(texts)} (limit 6.5 s)`,
  );
  const large = loaded.map((l) => l.measured.large[0]);
  report(
    large.every((l) => l.right),
    `   the 63 MiB reply settled right at ${fmt(large.map((l) => l.at / 1000))} s`,
  );
  for (const [name, key] of [
    ["16 ms page timer's largest gap", "timerGap"],
    ["synchronous get_config's largest round trip", "syncTrip"],
  ]) {
    const busy = loaded.map((l) => l[key]);
    const quiet = idle.map((l) => l[key]);
    report(
      stats(busy).median <= 2 * stats(quiet).median,
      `   ${name}: ${fmt(busy, 1)} ms loaded, ${fmt(quiet, 1)} ms idle (limit 2x)`,
    );
  }
  console.log(
    `   main loop's largest gap: ${fmt(
      loaded.map((l) => l.mainGap),
      1,
    )} ms loaded, ${fmt(
      idle.map((l) => l.mainGap),
      1,
    )} ms idle`,
  );
}

async function thousandAtOnce(app) {
  const one = [];
  const thousand = [];
  const gaps = [];
  for (let r = 0; r < rounds; r += 1) {
    one.push(await app.session.execute(meanRoundTrip, "agent_threat_intel_feed", 1));
    await probeWindow(app.pid);
    thousand.push(
      await app.session.execute(async (count) => {
        const start = performance.now();
        const results = await Promise.all(
          Array.from({ length: count }, () =>
            window.__WARDERLYN__.invoke("agent_threat_intel_feed").then(
              () => 1,
              () => 0,
            ),
          ),
        );
        // Infinity does not survive the driver's JSON: a round with failed calls is marked -1.
        return results.reduce((a, b) => a + b, 0) === count ? performance.now() - start : -1;
      }, 1000),
    );
    if (thousand.at(-1) < 0) thousand[thousand.length - 1] = Infinity;
    gaps.push(await probeGap(app.pid));
  }
  const ratios = thousand.map((t, i) => t / one[i]);
  report(
    stats(ratios).median <= 1.5,
    `1,000 calls at once against a 1 s agent: ${fmt(thousand, 0)} ms, one call ${fmt(one, 0)} ms; ratio ${fmt(ratios)} (limit 1.5x)`,
  );
  report(stats(gaps).median < 16, `   main loop's largest gap meanwhile: ${fmt(gaps, 1)} ms (limit 16 ms)`);
}

async function fourLarge(app) {
  for (const kind of ["string", "records"]) {
    const alone = [];
    const four = [];
    for (let r = 0; r < rounds; r += 1) {
      alone.push((await app.session.execute(underLoad, 0, 1, largeReplies[kind])).measured.large[0]);
      four.push((await app.session.execute(underLoad, 0, 4, largeReplies[kind])).measured.large);
    }
    const latest = four.map((f) => Math.max(...f.map((l) => l.at)) / 1000);
    const right = four.every((f) => f.every((l) => l.right));
    report(
      right && stats(latest).max <= 6.5,
      `four 63 MiB ${kind === "string" ? "strings" : "arrays of records"} at once: the last settled at ${fmt(latest)} s, all right: ${right}; one alone ${fmt(alone.map((l) => l.at / 1000))} s (limit 6.5 s)`,
    );
  }
}

// Page side: the same reply's text parsed once by the page itself, in ms, and its length.
const pageParse = async (command) => {
  const text = JSON.stringify(await window.__WARDERLYN__.invoke(command));
  const start = performance.now();
  JSON.parse(text);
  return { parse: performance.now() - start, bytes: text.length };
};

// One large reply of each kind against what it cannot go below: the transfer alone (blocking
// libcurl) plus the page's own JSON.parse of the same text; and the page's timer and a
// synchronous command meanwhile against the same window with nothing running.
async function replyKinds(app, agentUrl) {
  const paths = {
    string: "/v1/local-agent/network-security/firewall/summary",
    numbers: "/v1/local-agent/security-perimeter/ids-ips/summary",
  };
  for (const kind of ["string", "numbers"]) {
    const idle = [];
    const loaded = [];
    const parses = [];
    for (let r = 0; r < rounds; r += 1) {
      idle.push(await app.session.execute(underLoad, 0, 0));
      loaded.push(await app.session.execute(underLoad, 0, 1, largeReplies[kind]));
      parses.push(await app.session.execute(pageParse, largeReplies[kind]));
    }
    const curl = JSON.parse(
      execFileSync(server, ["curl", `${agentUrl}${paths[kind]}`, "1", String(rounds), "1"], { encoding: "utf8" }),
    ).map((us) => us / 1000);
    const settled = loaded.map((l) => l.measured.large[0].at);
    const right = loaded.every((l) => l.measured.large[0].right);
    const floor = parses.map((p, i) => p.parse + curl[i]);
    const ratios = settled.map((s, i) => s / floor[i]);
    const mib = (parses[0].bytes / 1048576).toFixed(0);
    report(
      right && stats(ratios).median <= 2,
      `one ${mib} MiB ${kind === "string" ? "string" : "array of numbers"}: settled right in ${fmt(settled, 0)} ms; page JSON.parse ${fmt(
        parses.map((p) => p.parse),
        0,
      )} ms + transfer alone ${fmt(curl, 0)} ms; ratio ${fmt(ratios)} (limit 2x)`,
    );
    for (const [name, key] of [
      ["16 ms page timer's largest gap", "timerGap"],
      ["synchronous get_config's largest round trip", "syncTrip"],
    ]) {
      const busy = loaded.map((l) => l[key]);
      const quiet = idle.map((l) => l[key]);
      report(
        stats(busy).median <= 2 * stats(quiet).median,
        `   ${name}: ${fmt(busy, 1)} ms loaded, ${fmt(quiet, 1)} ms idle (limit 2x)`,
      );
    }
  }
}

// Six 23 MiB replies at once: how far the native process's resident memory rose above where it
// stood (its peak, reset before each round), against the bytes in flight.
async function sixAtOnce(app) {
  const growth = [];
  let bytes = 0;
  let right = true;
  for (let r = 0; r < rounds; r += 1) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    writeFileSync(`/proc/${app.pid}/clear_refs`, "5");
    const before = residentKiB(app.pid);
    const done = await app.session.execute(
      async (command, count) => {
        const values = await Promise.all(Array.from({ length: count }, () => window.__WARDERLYN__.invoke(command)));
        return values.map((v) => ({
          right: Array.isArray(v) && v.at(-1).id === "item-" + (v.length - 1),
          bytes: JSON.stringify(v).length,
        }));
      },
      largeReplies.records23,
      6,
    );
    const peak = Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${app.pid}/status`, "utf8"))[1]);
    growth.push((peak - before) / 1024);
    bytes = done.reduce((sum, d) => sum + d.bytes, 0) / 1048576;
    right &&= done.every((d) => d.right);
  }
  report(
    right && stats(growth).max < 2 * bytes,
    `six 23 MiB replies at once: the native process grew by ${fmt(growth, 0)} MiB for ${bytes.toFixed(0)} MiB of replies, all right: ${right} (limit 2x their bytes)`,
  );
}

async function memory(app) {
  await app.session.execute(meanRoundTrip, "agent_status", 1000);
  const before = residentKiB(app.pid);
  const readings = [];
  for (let r = 0; r < 5; r += 1) {
    await app.session.execute(meanRoundTrip, "agent_status", 2000);
    readings.push(residentKiB(app.pid) - before);
  }
  report(
    stats(readings).max < 4096,
    `resident memory over 10,000 calls: ${before} KiB at the start, then ${readings.map((k) => (k >= 0 ? "+" : "") + k).join(", ")} KiB per 2,000 (limit +4 MiB)`,
  );
}

async function manyOpen(app) {
  const measure = async () => ({
    status: await app.session.execute(meanRoundTrip, "agent_status", 200),
    gateway: await app.session.execute(meanRoundTrip, "gateway_health", 200),
  });
  const alone = [];
  for (let r = 0; r < rounds; r += 1) alone.push(await measure());
  await app.session.execute(() => {
    for (let i = 0; i < 1000; i += 1) window.__WARDERLYN__.invoke("agent_firewall_policy").catch(() => null);
  });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const loaded = [];
  for (let r = 0; r < rounds; r += 1) loaded.push(await measure());
  for (const key of ["status", "gateway"]) {
    const ratios = loaded.map((l, i) => l[key] / alone[i][key]);
    report(
      stats(ratios).median <= 1.2,
      `${key === "status" ? "agent_status" : "gateway_health"} with 1,000 calls open: ${fmt(
        loaded.map((l) => l[key]),
        3,
      )} ms, alone ${fmt(
        alone.map((l) => l[key]),
        3,
      )} ms; ratio ${fmt(ratios)} (limit 1.2x)`,
    );
  }
  await new Promise((resolve) => setTimeout(resolve, 6000)); // the open calls run out
}

async function lookupThatNeverAnswers(agentUrl) {
  const app = await startProgram(agentUrl, "http://lookup.hang.invalid:9");
  try {
    const measureWindow = async (hanging) =>
      app.session.execute(async (count) => {
        for (let i = 0; i < count; i += 1) window.__WARDERLYN__.invoke("platform_status").catch(() => null);
        let largest = 0;
        const start = performance.now();
        while (performance.now() - start < 8000) {
          const t = performance.now();
          await window.__WARDERLYN__.invoke("agent_status");
          largest = Math.max(largest, performance.now() - t);
        }
        return largest;
      }, hanging);
    const idle = [];
    const loaded = [];
    for (let r = 0; r < rounds; r += 1) {
      idle.push(await measureWindow(0));
      loaded.push(await measureWindow(20));
    }
    report(
      stats(loaded).median <= 2 * Math.max(stats(idle).median, 5),
      `agent_status beside 20 name lookups that never answer (over their 6 s limit): largest round trip ${fmt(loaded, 1)} ms, without them ${fmt(idle, 1)} ms`,
    );
  } finally {
    await app.stop();
  }
}

const agent = await startAgent();
const gateway = await startAgent();
try {
  console.log(`program: ${program}; machine load ${machineLoad()}`);
  const app = await startProgram(agent.url, gateway.url);
  try {
    if (only.includes("trips")) await roundTrips(app, agent.url);
    if (only.includes("memory")) await memory(app);
    if (only.includes("open")) await manyOpen(app);
    if (only.includes("burst")) await thousandAtOnce(app);
    if (only.includes("large")) await hangingWithLargeReply(app);
    if (only.includes("kinds")) await replyKinds(app, agent.url);
    if (only.includes("four")) await fourLarge(app);
    if (only.includes("six")) await sixAtOnce(app);
  } finally {
    await app.stop();
  }
  if (only.includes("lookup")) await lookupThatNeverAnswers(agent.url);
} finally {
  agent.stop();
  gateway.stop();
  rmSync(probeFile, { force: true });
}
console.log(`machine load at the end ${machineLoad()}`);
process.exitCode = allOk ? 0 : 1;
