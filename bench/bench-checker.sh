#!/usr/bin/env bash
# Times the content checker on generated folders of 2,000, 4,000 and 10,000
# topics (each topic a text, a 640x480 picture with its thumbnail and a
# legend file), against the floor under it: the same decodes (every picture
# and thumbnail at 1/8 scale) done in one process by libjpeg alone, on as
# many threads as the checker uses (checker-decodefloor). Both sides are
# fresh processes timed from outside. Then the growth: 2x and 5x the content
# against 2,000 topics (2.00 and 5.00 are linear).
#
#   bench/bench-checker.sh [BUILD_DIR] [ROUNDS] [SIZES...]
#
# The folders go under /tmp and are deleted at the end. Runs are interleaved
# (checker, floor, checker, floor, ...) after one warm-up run of each, so both
# sides read from the page cache; the figures are medians with the range.
set -euo pipefail

build=${1:-build}
rounds=${2:-5}
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(2000 4000 10000)
cmake --build "$build" -j2 --target vestro-verificar checker-benchcontent checker-decodefloor > /dev/null
checker="$build/bin/vestro-verificar"
generator="$build/bin/checker-benchcontent"
floor="$build/bin/checker-decodefloor"

work=$(mktemp -d /tmp/tessaly-bench-checker.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.3f-%.3f", lo, hi }'; }

run_checker() {
  local start status
  start=$(now)
  status=0
  "$checker" "$1" > "$work/report.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "the checker found problems in the generated folder (status $status):" >&2
    head -20 "$work/report.txt" >&2
    exit 1
  fi
  calc "$(now) - $start"
}

run_floor() {
  local start
  start=$(now)
  "$floor" "$1"
  calc "$(now) - $start"
}

declare -A checker_median
for count in "${sizes[@]}"; do
  folder="$work/$count/dados"
  "$generator" "$folder" "$count"
  size=$(du -sm "$folder" | cut -f1)
  echo "folder of $count topics: $count pictures + $count thumbnails + $count legend files, ${size} MB"
  # One warm-up run of each reads every file into the page cache for both sides.
  run_checker "$folder" > /dev/null
  run_floor "$folder" > /dev/null
  checker_times=()
  floor_times=()
  for ((r = 1; r <= rounds; r++)); do
    checker_times+=("$(run_checker "$folder")")
    floor_times+=("$(run_floor "$folder")")
  done
  checker_median[$count]=$(printf '%s\n' "${checker_times[@]}" | median)
  floor_median=$(printf '%s\n' "${floor_times[@]}" | median)
  printf '  checker %.3f s (%s), decode floor %.3f s (%s): ratio %.2f (goal <= 1.30)\n' \
    "${checker_median[$count]}" "$(printf '%s\n' "${checker_times[@]}" | range)" \
    "$floor_median" "$(printf '%s\n' "${floor_times[@]}" | range)" \
    "$(calc "${checker_median[$count]} / $floor_median")"
  rm -rf "${work:?}/$count"
done
first=${sizes[0]}
for count in "${sizes[@]:1}"; do
  printf 'growth: %d / %d topics (%.2fx the content) takes %.2fx the time (goal <= %.2f)\n' "$count" "$first" \
    "$(calc "$count / $first")" "$(calc "${checker_median[$count]} / ${checker_median[$first]}")" \
    "$(calc "1.1 * $count / $first")"
done
