#!/usr/bin/env bash
# Runs every test: the native include levels, native units, the interface's units and browser-mode
# pages, the set-up scripts, the simulated agent's own tests, the real programs end to end under Xvfb, and the
# sanitizer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

section() { printf '\n==== %s ====\n' "$*"; }

section "native include levels"
scripts/check-native-layers.sh

section "set-up and build"
scripts/setup.sh

# The sanitizer builds take long and every stage leaves part of the processor unused (the main
# build its configuring, linking and interface bundling; the tests their waits): they build
# meanwhile at the lowest priority, so they take only what the stages leave. They run in a
# session of their own whose group is niced as well: the kernel's autogroups share the processor
# between sessions first, nice orders only the processes of one session, and the browser of the
# browser-mode tests has a session of its own, against which a merely niced build took half.
sanitizer_build=
if [ "${WARDERLYN_SKIP_SANITIZERS:-0}" != 1 ]; then
  mkdir -p build
  setsid -w bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 scripts/sanitizers.sh build' \
    >build/sanitizer-build.log 2>&1 &
  sanitizer_build=$!
  stop_tree() {
    local child
    for child in $(pgrep -P "$1"); do stop_tree "$child"; done
    kill "$1" 2>/dev/null || true
  }
  trap '[ -z "$sanitizer_build" ] || stop_tree "$sanitizer_build"' EXIT
fi

scripts/build.sh

section "native unit tests"
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 180)

section "interface type check and unit tests"
(cd ui && npx tsc --noEmit)
node scripts/check-ui-imports.mjs
if [ -d tests/ui/unit ]; then (cd ui && npx vitest run); fi

section "set-up scripts"
node --test tests/scripts/

section "simulated agent"
node --test tests/agent-sim/

if compgen -G "tests/ui/browser/*.test.mjs" >/dev/null; then
  section "interface in browser mode (Chromium)"
  WARDERLYN_BUILD_DIR="$root/build" node --test --test-concurrency=1 tests/ui/browser/
fi

section "end to end (real programs under Xvfb)"
WARDERLYN_BUILD_DIR="$root/build" node tests/e2e/run-in-lanes.mjs

if [ -n "$sanitizer_build" ]; then
  section "sanitizer builds"
  if ! wait "$sanitizer_build"; then
    tail -n 60 build/sanitizer-build.log
    exit 1
  fi
  sanitizer_build=
  scripts/sanitizers.sh run
fi

section "all tests passed"
