#!/usr/bin/env bash
# End-to-end benchmark of topic texts on a real X display (Xvfb): every
# hostile text of tests/hostiletexts.cpp clicked in the real program, with
# the CPU time from the click to the paint and the peak memory of each
# (target: 1.5 s and 300 MB); then the bundled content's texts, click to
# paint and CPU, paired with another build when one is given (by turns, fresh
# process against fresh process, the ratio taken within each round).
# Exits 1 when a hostile text passes a target with this build. Not part of
# the test suite.
#
# Needs the build's vestro and bench/e2e/e2e_make_content, Xvfb, xdotool and
# python3.
#
# Usage: bench/bench-hostile-texts.sh [build] [other build] [rounds] [seconds allowed]
#        (defaults: build/, none, 5, 30)
# TESSALY_BENCH_PARTS=hostile,bundled (the default) picks what runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
base=${2:-}
[ -n "$base" ] && base=$(cd "$base" && pwd)
rounds=${3:-5}
seconds=${4:-30}

[ -n "${TESSALY_XVFB_DISPLAY:-}" ] || exec "$root/tools/with-xvfb.sh" 1280x1024x24 "$0" "$build" "$base" "$rounds" "$seconds"

for tool in xdotool python3; do
  command -v "$tool" >/dev/null || { echo "bench-hostile-texts: $tool is not installed" >&2; exit 1; }
done
for program in bin/vestro bench/e2e/e2e_make_content; do
  [ -x "$build/$program" ] || { echo "bench-hostile-texts: build $program first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
chmod 700 "$work/run"

# The content is made once, in the build folder.
content=$build/e2e-content/hostile-texts
[ -d "$content/word-of-1.8-million-characters" ] ||
  "$build/bench/e2e/e2e_make_content" hostile-texts "$content" >/dev/null

TESSALY_BENCH_WORK=$work XDG_RUNTIME_DIR=$work/run \
  python3 "$root/bench/e2e/bench_hostile_texts.py" "$build" "$base" "$content" "$root/dados" "$rounds" "$seconds"
