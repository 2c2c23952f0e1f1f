#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb) and returns its status.
# The server picks a free display itself (-displayfd), so checks started at
# the same moment never share one; and it is gone, its socket and lock file
# with it, before this returns, so the next check never meets a server still
# shutting down on the display it was given. It never resets: a server that
# resets whenever its last client leaves refuses the connections that come
# while it does, and a check's short-lived clients (xdotool, import) leave
# often.
#
# The command gets DISPLAY and nothing that would send a Qt program elsewhere
# (no QT_QPA_PLATFORM, WAYLAND_DISPLAY or XAUTHORITY from the caller), so Qt
# picks its real X11 platform; TESSALY_XVFB_DISPLAY tells a script that it
# already runs on a server of its own, which is how the end-to-end checks and
# the benchmark and screenshot scripts start one for themselves:
#
#   [ -n "${TESSALY_XVFB_DISPLAY:-}" ] || exec "$root/tools/with-xvfb.sh" 1280x1024x24 "$0" "$@"
#
# Usage: tools/with-xvfb.sh WIDTHxHEIGHTxDEPTH command [argument...]
set -euo pipefail
screen=$1
shift

dir=$(mktemp -d)
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT

mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/server.log" &
server=$!
number=
read -r number <"$dir/display" || true
if [ -z "$number" ]; then
  echo "with-xvfb: the X server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi

set +e
env -u XAUTHORITY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY \
  DISPLAY=":$number" TESSALY_XVFB_DISPLAY=":$number" "$@"
status=$?
set -e
exit "$status"
