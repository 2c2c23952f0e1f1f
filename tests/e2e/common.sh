# Shared by the end-to-end checks (tests/e2e/*.sh), sourced after they set
# `root`, `name` (for the failure screenshot) and `build`:
#   - re-runs the caller under a fresh X server of a known size, on its real
#     (xcb) platform even when the caller chose the offscreen one;
#   - a work folder "$work" with the program copied to "$work/app/vestro",
#     removed on exit together with the program started as "$app_pid";
#   - fail, windows, new_window, start_program (which sets "$main").

[ -n "${TESSALY_XVFB_DISPLAY:-}" ] || exec "$root/tools/with-xvfb.sh" 1280x1024x24 "$0" "$build"

work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  local shot=${TMPDIR:-/tmp}/$name-failure.png
  import -window root "$shot" 2>/dev/null && echo "the screen is in $shot" >&2
  [ -s "$work/program.log" ] && { echo "--- program output" >&2; cat "$work/program.log" >&2; }
  exit 1
}

mkdir -p "$work/app/dados/img" "$work/app/dados/prev" "$work/home" "$work/run"
cp "$build/bin/vestro" "$work/app/"

windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort || true; }

# Waits for a window that was not in $1 and prints its id.
new_window() {
  local before=$1 id
  for _ in $(seq 100); do
    for id in $(windows); do
      if ! grep -qx "$id" <<<"$before"; then
        sleep 0.3  # let it paint and take its place
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Starts the program on the content in "$work/app/dados"; the main window's
# id goes to "$main".
start_program() {
  export XDG_RUNTIME_DIR=$work/run
  chmod 700 "$work/run"
  local before
  before=$(windows)
  (cd "$work/home" && HOME=$work/home exec "$work/app/vestro" >"$work/program.log" 2>&1) &
  app_pid=$!
  main=$(new_window "$before")
}
