#!/usr/bin/env node
// Runs the end-to-end files side by side in lanes (WARDERLYN_E2E_LANES, default 2), each lane on
// a display and a session bus of its own (a test may drive the window manager, which owns the
// keyboard focus of its display) and running its files one after another. Most of a file's time
// goes to the programs' own timers (a 5-second refresh, a 6-second time limit), which a second
// lane fills. Longest files go first, by the durations of the last run on this machine, else by
// size. Each file's report is printed whole once it ends, then a table of every file's time.
// usage: node tests/e2e/run-in-lanes.mjs [file...]
import { spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, "../..");

// Programs the session bus starts write to the lane's output too: the answers carry a mark.
const answerMark = "@@warderlyn-lane-answer ";

// A lane: started under its display by the runner, it runs each file named on its standard input
// and answers with one marked JSON line per file.
async function laneWorker() {
  for await (const file of createInterface({ input: process.stdin })) {
    const started = Date.now();
    const child = spawn(process.execPath, ["--test", "--test-concurrency=1", "--test-reporter=spec", file], {
      cwd: repoRoot,
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    const code = await new Promise((resolve) => child.once("close", (status, signal) => resolve(status ?? signal)));
    process.stdout.write(`${answerMark}${JSON.stringify({ file, code, ms: Date.now() - started, output })}\n`);
  }
}

function startLane() {
  const lane = spawn(
    path.join(repoRoot, "scripts", "with-display.sh"),
    [process.execPath, fileURLToPath(import.meta.url), "--lane"],
    {
      cwd: repoRoot,
      env: { ...process.env, WARDERLYN_XVFB: "1" },
      stdio: ["pipe", "pipe", "pipe"],
    },
  );
  let noise = "";
  lane.stderr.on("data", (chunk) => (noise += chunk));
  // A lane that has ended (its display could not start, say) takes no more files; writing to it
  // would only fail the whole run.
  let ended = false;
  lane.once("close", () => (ended = true));
  lane.stdin.on("error", () => (ended = true));
  const answers = createInterface({ input: lane.stdout })[Symbol.asyncIterator]();
  return {
    ended: () => ended,
    async run(file) {
      if (ended) return { file, code: "lane ended", ms: 0, output: noise };
      lane.stdin.write(`${file}\n`);
      let answer = await answers.next();
      for (; !answer.done && !answer.value.startsWith(answerMark); answer = await answers.next())
        noise += `${answer.value}\n`;
      if (answer.done) {
        ended = true;
        return { file, code: "lane ended", ms: 0, output: noise };
      }
      const result = JSON.parse(answer.value.slice(answerMark.length));
      result.output = noise + result.output;
      noise = "";
      return result;
    },
    end: () =>
      new Promise((resolve) => {
        if (lane.exitCode !== null || lane.signalCode !== null) return resolve();
        lane.once("close", resolve);
        lane.stdin.end();
      }),
  };
}

async function runAll() {
  const buildDir = process.env.WARDERLYN_BUILD_DIR ?? path.join(repoRoot, "build");
  const durationsFile = path.join(buildDir, "test-artifacts", "e2e-durations.json");
  const laneCount = Math.max(1, Number(process.env.WARDERLYN_E2E_LANES ?? 2) || 2);
  const given = process.argv.slice(2);
  const files = (
    given.length > 0
      ? given
      : readdirSync(here)
          .filter((name) => name.endsWith(".test.mjs"))
          .map((name) => path.join(here, name))
  ).map((file) => path.resolve(file));
  const lastDurations = (() => {
    try {
      return JSON.parse(readFileSync(durationsFile, "utf8"));
    } catch {
      return {};
    }
  })();
  const key = (file) => path.relative(repoRoot, file);
  const weight = (file) => lastDurations[key(file)] ?? statSync(file).size;
  const queue = [...files].sort((a, b) => weight(b) - weight(a));

  const results = [];
  const started = Date.now();
  await Promise.all(
    Array.from({ length: Math.min(laneCount, queue.length) }, async () => {
      const lane = startLane();
      while (queue.length > 0 && !lane.ended()) {
        const file = queue.shift();
        const result = await lane.run(file);
        result.passed = result.code === 0;
        results.push(result);
        const mark = result.passed ? "passed" : `FAILED (${result.code})`;
        process.stdout.write(`\n---- ${key(file)}: ${mark} in ${(result.ms / 1000).toFixed(1)} s\n${result.output}`);
      }
      await lane.end();
    }),
  );
  // Files no lane was left to run fail as such.
  for (const file of queue) {
    results.push({ file, code: "not run: every lane ended", ms: 0, output: "", passed: false });
    process.stdout.write(`\n---- ${key(file)}: FAILED (not run: every lane ended)\n`);
  }

  results.sort((a, b) => b.ms - a.ms);
  const total = ((Date.now() - started) / 1000).toFixed(1);
  process.stdout.write(`\n==== end-to-end files, ${laneCount} lane(s), ${total} s in all\n`);
  for (const result of results)
    process.stdout.write(
      `${(result.ms / 1000).toFixed(1).padStart(7)} s  ${result.passed ? "ok    " : "FAILED"}  ${key(result.file)}\n`,
    );
  mkdirSync(path.dirname(durationsFile), { recursive: true });
  const ran = results.filter((result) => result.ms > 0);
  const measured = Object.fromEntries(ran.map((result) => [key(result.file), result.ms]));
  writeFileSync(durationsFile, JSON.stringify({ ...lastDurations, ...measured }, null, 1));
  const failed = results.filter((result) => !result.passed);
  if (failed.length > 0) {
    process.stdout.write(`\n${failed.length} file(s) failed: ${failed.map((result) => key(result.file)).join(", ")}\n`);
    process.exit(1);
  }
}

if (process.argv[2] === "--lane") await laneWorker();
else await runAll();
