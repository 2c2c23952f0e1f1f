#!/usr/bin/env bash
# Takes the README's three screenshots of the real program under Xvfb, on the
# bundled content: the main window with "O Ciclo da Água" (docs/main-window.png),
# its gallery (docs/gallery.png) and its first picture in the viewer
# (docs/viewer.png). With a scale factor the windows are shot as the screen
# shows them at that scale (QT_SCALE_FACTOR).
#
# Usage: tools/screenshots.sh OUTPUT_FOLDER [build folder] [scale factor]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
build=$(cd "${2:-$root/build}" && pwd)
scale=${3:-1}

[ -n "${TESSALY_XVFB_DISPLAY:-}" ] || exec "$root/tools/with-xvfb.sh" 1920x1440x24 "$0" "$out" "$build" "$scale"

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

mkdir -p "$work/app" "$work/run"
chmod 700 "$work/run"
cp "$build/bin/vestro" "$work/app/"
cp -r "$root/dados" "$work/app/"

windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort || true; }
new_window() {
  local before=$1 id
  for _ in $(seq 100); do
    for id in $(windows); do
      if ! grep -qx "$id" <<<"$before"; then
        sleep 1  # let it paint
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
# Clicks at a point given in the window's logical pixels.
click_in() {
  xdotool mousemove --window "$1" "$(python3 -c "print(round($2 * $scale))")" \
    "$(python3 -c "print(round($3 * $scale))")" click 1
}
# Moves the pointer away, so no control shows a hover state, and shoots.
shoot() {
  xdotool mousemove 1900 1400
  sleep 1
  import -window "$1" "$2"
  echo "wrote $2"
}

export XDG_RUNTIME_DIR=$work/run QT_SCALE_FACTOR=$scale
before=$(windows)
(cd "$work/app" && exec ./vestro >"$work/program.log" 2>&1) &
app_pid=$!
main=$(new_window "$before") || { echo "the main window did not open" >&2; exit 1; }

# The tree's rows are 13 pixels high from y = 146: "O Ciclo da Água" is the
# second, its "Imagens de Referência" the fourth once it is open.
click_in "$main" 60 165
shoot "$main" "$out/main-window.png"
click_in "$main" 90 191
shoot "$main" "$out/gallery.png"
before=$(windows)
click_in "$main" 246 225
viewer=$(new_window "$before") || { echo "the viewer did not open" >&2; exit 1; }
shoot "$viewer" "$out/viewer.png"
