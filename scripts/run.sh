#!/usr/bin/env bash
# Builds Warderlyn and opens it. Without LOCAL_AGENT_URL it runs on the simulated agent, which
# stops when the program ends. Without a display it runs under Xvfb, saves a screenshot to
# build/screenshots/ and exits (WARDERLYN_KEEP_RUNNING=1 keeps it open).
# usage: scripts/run.sh [--installer]
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the programs need to run; scripts/test.sh builds the tests and benchmarks.
scripts/build.sh warderlyn_programs

program=build/warderlyn
[ "${1:-}" = "--installer" ] && program=build/install-warderlyn
with_agent=(node tests/agent-sim/with-simulator.mjs --)

if [ -n "${DISPLAY:-}" ]; then
  exec "${with_agent[@]}" "$program"
fi

mkdir -p build/screenshots
shot="build/screenshots/$(basename "$program").png"
exec "${with_agent[@]}" scripts/with-display.sh bash -c '
  "$1" & app=$!
  sleep "${WARDERLYN_SCREENSHOT_DELAY:-6}"
  /usr/bin/import -display "$DISPLAY" -window root "$2" && echo "Screenshot saved to $2"
  if [ "${WARDERLYN_KEEP_RUNNING:-0}" = 1 ]; then wait "$app"; else kill "$app"; wait "$app" 2>/dev/null; fi
  true' _ "$program" "$shot"
