#!/usr/bin/env bash
# Times the content checker on a generated folder of 10,000 topics, 10,000
# 640x480 pictures with thumbnails and legend files, against `djpeg -scale 1/8`
# run over the same pictures and thumbnails one after another; then the same
# on a folder of half the size, to show the time grows linearly.
#
#   bench/bench-checker.sh [BUILD_DIR] [ROUNDS]
#
# The folders go under /tmp and are deleted at the end. Runs are interleaved
# (checker, djpeg, checker, djpeg, ...) after one warm-up run of the checker,
# so both sides read from the page cache; the figures are medians.
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" -j2 --target vestro-verificar checker-benchcontent > /dev/null
checker="$build/bin/vestro-verificar"
generator="$build/bin/checker-benchcontent"
command -v djpeg > /dev/null || { echo "djpeg is missing (libjpeg-turbo-progs)"; exit 1; }

work=$(mktemp -d /tmp/tessaly-bench-checker.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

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

run_djpeg() {
  local start
  start=$(now)
  for file in "$1"/img/*.jpg "$1"/prev/*.jpg; do
    djpeg -scale 1/8 "$file" > /dev/null
  done
  calc "$(now) - $start"
}

declare -A checker_median djpeg_median
for count in 10000 5000; do
  folder="$work/$count/dados"
  "$generator" "$folder" "$count"
  size=$(du -sm "$folder" | cut -f1)
  echo "folder of $count topics: $count pictures + $count thumbnails + $count legend files, ${size} MB"
  # One warm-up run reads every file into the page cache for both sides.
  run_checker "$folder" > /dev/null
  checker_times=()
  djpeg_times=()
  for ((r = 1; r <= rounds; r++)); do
    checker_times+=("$(run_checker "$folder")")
    djpeg_times+=("$(run_djpeg "$folder")")
  done
  checker_median[$count]=$(printf '%s\n' "${checker_times[@]}" | median)
  djpeg_median[$count]=$(printf '%s\n' "${djpeg_times[@]}" | median)
  echo "  checker runs (s): ${checker_times[*]}"
  echo "  djpeg -scale 1/8 over $((2 * count)) files, one after another (s): ${djpeg_times[*]}"
  printf '  medians: checker %.2f s, djpeg %.2f s, ratio %.3f (goal <= 0.7)\n' \
    "${checker_median[$count]}" "${djpeg_median[$count]}" \
    "$(calc "${checker_median[$count]} / ${djpeg_median[$count]}")"
  rm -rf "$work/$count"
done
printf 'linearity: checker 10,000 / 5,000 topics = %.2f (2.00 is linear)\n' \
  "$(calc "${checker_median[10000]} / ${checker_median[5000]}")"
