#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and
# runs each for the given time.
#
#   tools/fuzz.sh [seconds per target] [target...]
#   tools/fuzz.sh 600                    # every target, ten minutes each
#   tools/fuzz.sh 60 fuzz_legends
#
# Corpora grow in build-fuzz/corpus/<target> (seeded from small examples
# written here); crashing inputs land in build-fuzz/findings/<target>. The
# JPEG and text-view targets allow a unit minutes of wall time: a unit takes
# well under a second of CPU under the sanitizers (fuzz_jpeg decodes a large
# picture only once, reduced), but libFuzzer's clock is the wall clock, and
# run at the lowest priority on a busy machine a unit of 0.1 s of CPU has
# taken 16 s.
set -euo pipefail

seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_legends fuzz_index fuzz_jpeg fuzz_htmlview)

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-2}

cmake -S "$root" --preset fuzzing -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]}" -j"$jobs"

seed() {
  local dir=$1 name=$2
  shift 2
  [ -e "$dir/$name" ] || printf '%b' "$*" >"$dir/$name"
}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  extra=()
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  case $target in
    fuzz_legends)
      seed "$corpus" example 'BaseRes=800,600\r\nTitulo=Vista geral\r\n{\r\nText=Torre|da igreja\r\nLinkTo=torre\r\nTextCenter=120,80\r\nLineCount=2\r\nLine0=200,140\r\nLine1=210,160\r\n}\r\n'
      seed "$corpus" numbers 'BaseRes=$10,-3\r\n{TextCenter=10 ,20\r\nLineCount=$FFFFFFFF\r\nLine0=+7\r\n}\r\n{\r\nLineCount=25\r\n}\r\n'
      ;;
    fuzz_index)
      seed "$corpus" texts 'Rios\n[Rios do Sul]\r\n<p>x</p>\r\n[Rios]\r\n<p>y</p>\r\n[\xc1gua]\r\n*\r\n'
      seed "$corpus" topics '\xe1gua\n;comment\r\n*Mapa\r\n\xc1gua\r\n\r\n[\xc1GUA]\r\nagua1\r\nagua2\r\n'
      ;;
    fuzz_jpeg)
      # Small real files: baseline, progressive, grey, and a header that
      # claims a huge picture.
      if command -v convert >/dev/null && command -v cjpeg >/dev/null; then
        [ -e "$corpus/baseline" ] || convert -size 24x16 gradient:red-blue ppm:- | cjpeg -quality 60 >"$corpus/baseline"
        [ -e "$corpus/progressive" ] || convert -size 40x24 gradient:green-white ppm:- | cjpeg -progressive >"$corpus/progressive"
        [ -e "$corpus/gray" ] || convert -size 17x9 gradient: pgm:- | cjpeg -grayscale >"$corpus/gray"
      fi
      seed "$corpus" claims-65500 '\xff\xd8\xff\xc0\x00\x0b\x08\xff\xdc\xff\xdc\x01\x01\x11\x00\xff\xd9'
      extra=(-timeout=180 -rss_limit_mb=2048)
      ;;
    fuzz_htmlview)
      seed "$corpus" topic '<p>Texto da <b>\xe1gua</b> <a href="GOTO://Rios">rios</a><br><font size=5>x</font></p>\r\n<ul><li>a<ul><li>b</ul></ul><table border=1><tr><td>c<td>d</table>'
      seed "$corpus" forms 'a<select><option>x</select>b<input type=text><span style="font-size:12pt">t</span><img src="../prev/x.jpg"><hr>'
      seed "$corpus" nesting '<table><tr><td><table><tr><td><div><div><b><i>x</i></b></div></div></table></table><!-- c --><pre>p</pre>'
      extra=(-timeout=120)
      # Fontconfig keeps its caches for the life of the process.
      printf 'leak:libfontconfig\n' >"$build/lsan-fontconfig.supp"
      export LSAN_OPTIONS=suppressions=$build/lsan-fontconfig.supp
      ;;
  esac
  echo "== $target for ${seconds}s"
  rc=0
  "$build/fuzz/$target" "${extra[@]}" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 \
    -artifact_prefix="$findings/" "$corpus" >"$build/$target.log" 2>&1 || rc=$?
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb|new_units_added)|SUMMARY|fuzz_)' \
    "$build/$target.log" || true
  if [ $rc -ne 0 ]; then
    echo "$target failed (exit $rc); input in $findings, log in $build/$target.log"
    status=1
  fi
done
exit $status
