#!/usr/bin/env node
// Runs the end-to-end files side by side in lanes (WARDERLYN_E2E_LANES, default 2), each file on
// a display and a session bus of its own, since a test may drive the window manager, which owns
// the keyboard focus of its display. Most of a file's time goes to the programs' own timers (a
// 5-second refresh, a 6-second time limit), which a second lane fills. Longest files go first,
// by the durations of the last run on this machine, else by size. Each file's report is printed
// whole once it ends, then a table of every file's time.
// usage: node tests/e2e/run-in-lanes.mjs [file...]
import { spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, "../..");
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

function runFile(file) {
  const started = Date.now();
  return new Promise((resolve) => {
    const child = spawn(
      path.join(repoRoot, "scripts", "with-display.sh"),
      ["node", "--test", "--test-concurrency=1", "--test-reporter=spec", file],
      { cwd: repoRoot, env: { ...process.env, WARDERLYN_XVFB: "1" }, stdio: ["ignore", "pipe", "pipe"] },
    );
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    child.once("close", (code, signal) =>
      resolve({ file, passed: code === 0, code: code ?? signal, ms: Date.now() - started, output }),
    );
  });
}

const results = [];
async function lane() {
  for (let file = queue.shift(); file; file = queue.shift()) {
    const result = await runFile(file);
    results.push(result);
    const mark = result.passed ? "passed" : `FAILED (${result.code})`;
    process.stdout.write(`\n---- ${key(file)}: ${mark} in ${(result.ms / 1000).toFixed(1)} s\n${result.output}`);
  }
}

const started = Date.now();
await Promise.all(Array.from({ length: Math.min(laneCount, queue.length) }, lane));

results.sort((a, b) => b.ms - a.ms);
process.stdout.write(
  `\n==== end-to-end files, ${laneCount} lane(s), ${((Date.now() - started) / 1000).toFixed(1)} s in all\n`,
);
for (const result of results)
  process.stdout.write(
    `${(result.ms / 1000).toFixed(1).padStart(7)} s  ${result.passed ? "ok    " : "FAILED"}  ${key(result.file)}\n`,
  );
mkdirSync(path.dirname(durationsFile), { recursive: true });
writeFileSync(
  durationsFile,
  JSON.stringify({ ...lastDurations, ...Object.fromEntries(results.map((r) => [key(r.file), r.ms])) }, null, 1),
);
const failed = results.filter((result) => !result.passed);
if (failed.length > 0) {
  process.stdout.write(`\n${failed.length} file(s) failed: ${failed.map((result) => key(result.file)).join(", ")}\n`);
  process.exit(1);
}
