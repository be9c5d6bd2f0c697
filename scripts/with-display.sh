#!/usr/bin/env bash
# Runs a command with a display: the current one when there is one (and WARDERLYN_XVFB is not 1),
# else a private Xvfb with openbox (maximizing needs a window manager). Always inside its own
# session bus, so no desktop daemons are started behind the program's back.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && [ "${WARDERLYN_XVFB:-0}" != 1 ]; then
  exec dbus-run-session -- "$@"
fi

tmp=$(mktemp -d)
cleanup() {
  stop_display
  rm -rf "$tmp"
}
trap cleanup EXIT

# Steps of 50 ms, as many more as the slow-machine setting of the tests' waits asks.
steps() { awk -v n="$1" -v scale="${WARDERLYN_WAIT_SCALE:-1}" 'BEGIN { printf "%d", n * (scale > 1 ? scale : 1) }'; }

stop_display() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  wm_pid=
  # The server is waited for: until it has removed its socket, a server started next could take
  # its display number and lose the socket to its cleanup.
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=
}

# A display is ready once a client can open it and the window manager (maximizing needs one) has
# named itself on its root window. -displayfd picks a free display number and reports it once
# the server listens.
start_display() {
  unset DISPLAY
  : >"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq "$(steps 200)"); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$tmp/display" ] || { echo "Xvfb reported no display" >&2; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$tmp/display")"
  for _ in $(seq "$(steps 100)"); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  xdpyinfo >/dev/null 2>&1 || { echo "no client could open $DISPLAY" >&2; return 1; }
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq "$(steps 400)"); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$tmp/openbox.log" >&2
  echo "the window manager did not start on $DISPLAY" >&2
  return 1
}

# A display that fails to start is shown with its server's log and replaced, three times in all:
# one start has been seen lost on a machine running several test commands at once, and it would
# otherwise end every file of its lane.
for attempt in 1 2 3; do
  start_display && break
  cat "$tmp/xvfb.log" >&2
  echo "(display start $attempt of 3)" >&2
  stop_display
  [ "$attempt" = 3 ] && exit 1
done

set +e
dbus-run-session -- "$@"
status=$?
# Tests that resize or maximize need it all along: say so if it went away.
kill -0 "$wm_pid" 2>/dev/null || { cat "$tmp/openbox.log" >&2; echo "the window manager ended during the run" >&2; }
exit $status
