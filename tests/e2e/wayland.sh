#!/usr/bin/env bash
# Starts the program in a Wayland session: a headless weston with its socket
# in a private runtime folder, and the program started as a Wayland desktop
# starts it (XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY, no X display and no
# platform chosen), so Qt has to pick its Wayland plugin by itself. It passes
# when the main window's first paint is reported on the Wayland platform and
# the program then closes by itself.
# Exits 77 (skipped) when weston or Qt's Wayland plugin is missing;
# tools/install-deps.sh installs both.
#
# Usage: tests/e2e/wayland.sh [build folder]    (default: build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)

if ! command -v weston >/dev/null; then
  echo "skipped: weston is not installed (tools/install-deps.sh installs it)"
  exit 77
fi
if ! compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null; then
  echo "skipped: Qt's Wayland plugin is not installed (qt6-wayland; tools/install-deps.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
chmod 700 "$work"
weston_pid=
cleanup() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work
socket=tessaly-e2e
weston --backend=headless-backend.so --no-config --idle-time=0 --socket="$socket" >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 300); do
  [ -S "$work/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$work/$socket" ]; then
  echo "FAIL: weston did not open its socket" >&2
  cat "$work/weston.log" >&2
  exit 1
fi

mkdir -p "$work/home"
status=0
timeout 120 env -u DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$socket" \
  TESSALY_CLOSE_AFTER_FIRST_PAINT=1 HOME="$work/home" "$build/bin/vestro" >"$work/program.log" 2>&1 || status=$?
if [ "$status" = 0 ] && grep -qx "first paint: wayland content $build/bin/" "$work/program.log"; then
  echo "ok: the main window painted on weston (Wayland) and the program closed"
  echo "e2e-wayland: passed"
  exit 0
fi
echo "FAIL: no first paint on Wayland (exit status $status)" >&2
echo "--- program output" >&2
cat "$work/program.log" >&2
echo "--- weston output" >&2
tail -30 "$work/weston.log" >&2
exit 1
