#!/usr/bin/env bash
# End-to-end benchmark of the program on a real X display (Xvfb): launch to
# first paint with the bundled content and with 10,000 and 30,000 generated
# topics, against minimal Qt windows (empty, and showing a line of text)
# launched the same way; click to first paint of a 1,000-picture gallery,
# against nsxiv's and feh's thumbnail modes (their launch included) and a bare
# read-and-decode floor; opening a 24 MP and a 108 MP
# picture against an in-process decode at the same scale; every "+ Zoom"
# step to its paint; peak RSS of each. Prints each figure and ratio as the
# median over the rounds with the minimum and maximum; every round runs all
# sides in turn, so a load that comes and goes weighs on both sides alike.
#
# The program reports its own paints when TESSALY_REPORT_PAINTS=1. Each
# launched program may use at most 4 GB of address space; a round takes
# about half a minute on a quiet 2-core machine. Not part of the test suite.
#
# Needs the build's vestro and bench/e2e helpers, xvfb-run, xdotool,
# ImageMagick's import, python3 and feh (nsxiv where installed).
#
# Usage: bench/bench-e2e.sh [build folder] [rounds]   (default: build/ 5)
# TESSALY_E2E_PARTS=startup,gallery,pictures (the default) picks what runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)
rounds=${2:-5}

[ -n "${TESSALY_XVFB_DISPLAY:-}" ] || exec "$root/tools/with-xvfb.sh" 1280x1024x24 "$0" "$build" "$rounds"

for tool in xdotool import python3 feh; do
  command -v "$tool" >/dev/null || { echo "bench-e2e: $tool is not installed" >&2; exit 1; }
done
for program in bin/vestro bench/e2e/e2e_minimal_window bench/e2e/e2e_decode_floor \
               bench/e2e/e2e_make_content bench/e2e/e2e_first_paint; do
  [ -x "$build/$program" ] || { echo "bench-e2e: build $program first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"

# The generated content is kept in the build folder between runs.
content=$build/e2e-content
for topics in 10000 30000; do
  [ -s "$content/topics$topics/dados/textos.txt" ] ||
    "$build/bench/e2e/e2e_make_content" topics "$topics" "$content/topics$topics"
done
[ -s "$content/pictures/dados/img/p108.jpg" ] ||
  "$build/bench/e2e/e2e_make_content" pictures "$content/pictures"

# The program looks for "dados" beside itself.
for name in topics10000 topics30000 pictures; do
  mkdir -p "$work/$name"
  cp "$build/bin/vestro" "$work/$name/"
  ln -s "$content/$name/dados" "$work/$name/dados"
done

python3 "$root/bench/e2e/driver.py" "$build" "$work" "$rounds"
