#!/usr/bin/env bash
# CPU time, wall time and peak memory of each case of hostile content, each
# in a fresh process capped at 3 GB of address space and 60 s, with what came
# of it. The cases are made by bench/hostile/hostile_case.cpp (with the
# generators the tests share, tests/hostilejpeg.cpp and tests/hostiletexts.cpp:
# each hostile text shown, "text-NAME", and printed, "print-NAME"), which is built
# here against the libraries of a build folder and the headers of its tree.
#
#   bench/hostile-figures.sh [build folder [source tree]] [-- case...]
#   bench/hostile-figures.sh build                 # every case
#   bench/hostile-figures.sh build . -- fifo-text
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tree=$(cd "${2:-$root}" && pwd)
shift $(( $# > 2 ? 2 : $# )) || true
[ "${1:-}" = "--" ] && shift
cap_bytes=$((3 << 30))
seconds=60

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Built in the scratch folder: the build folder may be another's to read only.
harness=$scratch/hostile_case
g++ -std=c++17 -O2 -fPIC $(pkg-config --cflags Qt6Widgets Qt6PrintSupport) \
  -I"$tree/platform" -I"$tree/core" -I"$tree/src" -I"$root/tests" "$root/bench/hostile/hostile_case.cpp" "$root/tests/hostilejpeg.cpp" "$root/tests/hostiletexts.cpp" \
  -Wl,--start-group "$build"/src/*.a "$build"/core/*.a "$build"/platform/*.a -Wl,--end-group \
  $(pkg-config --libs Qt6Widgets Qt6PrintSupport) -ljpeg -o "$harness"

cases=("$@")
[ ${#cases[@]} -eq 0 ] && mapfile -t cases < <(QT_QPA_PLATFORM=offscreen "$harness" list 2>/dev/null)

export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch
printf '%-40s %8s %8s %9s  %s\n' case cpu_s wall_s peak_MB outcome
for name in "${cases[@]}"; do
  work=$scratch/$name
  mkdir -p "$work"
  "$harness" make "$name" "$work"
  rc=0
  /usr/bin/time -f '%U %S %e %M' -o "$scratch/time" \
    prlimit --as=$cap_bytes timeout -k 5 $seconds "$harness" "$name" "$work" >"$scratch/out" 2>&1 || rc=$?
  read -r user sys wall peak_kb < <(tail -1 "$scratch/time")
  outcome=$(grep -E '^(ok|refused)' "$scratch/out" | head -1 | cut -c1-90 || true)
  [ -z "$outcome" ] && outcome="no answer (exit $rc$([ $rc -eq 124 ] && echo ', killed at the time limit'))"
  printf '%-40s %8.2f %8.2f %9.0f  %s\n' "$name" "$(echo "$user + $sys" | bc)" "$wall" "$((peak_kb / 1024))" "$outcome"
  rm -rf "$work"
done
