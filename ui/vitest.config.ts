import { availableParallelism } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const here = path.dirname(fileURLToPath(import.meta.url));

// Unit tests live beside the other test suites, outside the interface's own folder.
export default defineConfig({
  define: { __BUILD_MODE__: JSON.stringify("desktop") },
  resolve: { alias: { vitest: path.join(here, "node_modules/vitest/dist/index.js") } },
  server: { fs: { allow: [path.join(here, "..")] } },
  test: {
    dir: path.join(here, "../tests/ui/unit"),
    include: ["**/*.test.ts"],
    environment: "jsdom",
    // Each file in a fresh VM context of one worker thread, rather than a fresh process: the same
    // isolation (its own globals, document and modules) without starting Node and loading jsdom
    // for every file, which took over half the stage.
    pool: "vmThreads",
    // Every core: the default leaves one to the runner, which on two cores halves the speed while
    // the runner itself mostly waits.
    maxWorkers: availableParallelism(),
    // Generous bounds: a test fails on what it checks, never on a busy machine.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    setupFiles: [path.join(here, "../tests/ui/unit/support/setup.ts")],
  },
});
