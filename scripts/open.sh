#!/usr/bin/env bash
# Opens a built program as scripts/run.sh does, without building it. Without LOCAL_AGENT_URL it
# runs on the simulated agent, which stops when the program ends. The installer installs the
# built bundle build/payload/Warderlyn.app (unless WARDERLYN_INSTALLER_PAYLOAD_APP_PATH names
# another) into the per-user target and starts it; the simulated agent then stays until the
# programs it started have ended too. Without a display it runs under Xvfb, saves a screenshot to
# build/screenshots/ and exits (WARDERLYN_KEEP_RUNNING=1 keeps it open).
# usage: scripts/open.sh [--installer]
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/warderlyn
if [ "${1:-}" = "--installer" ]; then
  program=build/install-warderlyn
  # Not inside a bundle, the installer finds no payload beside itself, and the service's download
  # address is out of reach: the built bundle is its local payload.
  export WARDERLYN_INSTALLER_PAYLOAD_APP_PATH="${WARDERLYN_INSTALLER_PAYLOAD_APP_PATH:-$PWD/build/payload/Warderlyn.app}"
fi
with_agent=(node tests/agent-sim/with-simulator.mjs --)

# Runs the program, then waits for the programs it started through the `open` stand-in (which
# notes each one's process in launches.log), so the agent outlives the installer for them.
run_and_follow() {
  local log="${WARDERLYN_TOOLS_STATE_DIR:-$HOME/Library/Stand-ins}/launches.log"
  local known status=0 pid
  known=$(wc -l <"$log" 2>/dev/null || echo 0)
  "$1" || status=$?
  for pid in $(tail -n "+$((known + 1))" "$log" 2>/dev/null | sed -n 's/.*"pid":\([0-9]*\).*/\1/p'); do
    while kill -0 "$pid" 2>/dev/null; do sleep 1; done
  done
  return "$status"
}
export -f run_and_follow

if [ -n "${DISPLAY:-}" ]; then
  exec "${with_agent[@]}" bash -c 'run_and_follow "$1"' _ "$program"
fi

mkdir -p build/screenshots
shot="build/screenshots/$(basename "$program").png"
exec "${with_agent[@]}" scripts/with-display.sh bash -c '
  "$1" & app=$!
  sleep "${WARDERLYN_SCREENSHOT_DELAY:-6}"
  /usr/bin/import -display "$DISPLAY" -window root "$2" && echo "Screenshot saved to $2"
  if [ "${WARDERLYN_KEEP_RUNNING:-0}" = 1 ]; then wait "$app"; else kill "$app"; wait "$app" 2>/dev/null; fi
  true' _ "$program" "$shot"
