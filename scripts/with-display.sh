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
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  # The server is waited for: until it has removed its socket, a server started next could take
  # its display number and lose the socket to its cleanup.
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# -displayfd picks a free display number and reports it once the server is ready.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$tmp/display")"

openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
# Ready once it has named itself on the root window, as a window manager does.
for _ in $(seq 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  cat "$tmp/openbox.log" >&2
  echo "the window manager did not start on $DISPLAY" >&2
  exit 1
fi

set +e
dbus-run-session -- "$@"
status=$?
# Tests that resize or maximize need it all along: say so if it went away.
kill -0 "$wm_pid" 2>/dev/null || { cat "$tmp/openbox.log" >&2; echo "the window manager ended during the run" >&2; }
exit $status
