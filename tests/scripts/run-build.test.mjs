// What scripts/run.sh builds before it opens a program (the target warderlyn_programs): the two
// programs and what they run with (interface, tool stand-ins, payload), and none of the tests or
// benchmarks, which scripts/test.sh builds. Read from the build's own dependency graph, without
// building anything.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

const repoRoot = path.resolve(import.meta.dirname, "../..");
const buildDir = process.env.WARDERLYN_BUILD_DIR ?? path.join(repoRoot, "build");

// Every target a dry run of `make warderlyn_programs` would visit.
function targetsBuiltFor(target) {
  const plan = execFileSync("make", ["-C", buildDir, "-n", target], {
    encoding: "utf8",
    maxBuffer: 64 * 1024 * 1024,
    stdio: ["ignore", "pipe", "pipe"],
  });
  return new Set([...plan.matchAll(/CMakeFiles\/([\w.-]+)\.dir\//g)].map((match) => match[1]));
}

test(
  "the run command's build makes the programs and what they run with, and no test or benchmark",
  { skip: !existsSync(path.join(buildDir, "Makefile")) && "no Makefile build in build/" },
  () => {
    const built = targetsBuiltFor("warderlyn_programs");
    for (const needed of [
      "warderlyn",
      "install-warderlyn",
      "warderlyn_interface",
      "warderlyn_payload",
      "stand_in_open",
    ]) {
      assert.ok(built.has(needed), `${needed} is built (${[...built].join(", ")})`);
    }
    for (const extra of ["native_tests", "agent_pipeline_bench", "bench_agent_server", "bare_webkit_window"]) {
      assert.ok(!built.has(extra), `${extra} is not built`);
    }
  },
);
