#!/usr/bin/env bash
# End-to-end figures of the legend editor on a real X display (Xvfb), on a
# 24-megapixel photograph with 100 legends:
#   - opening it: the click on its entry to the paint that shows it, in the
#     editor (its list of pictures) and in the viewer (its gallery), both
#     launched fresh in every round, and their ratio within the round;
#   - dragging a leader line's end: each mouse move to the moment the pixels
#     around the place moved to change on the screen;
#   - saving, in process: build/bench/bench_editor (BM_SaveAfterAnEdit).
# Prints medians with the minimum and maximum over the rounds. Not a test.
#
# Needs the build's vestro, vestro-editor and bench/e2e helpers (configure
# with benchmarks on), xvfb-run, xdotool, ImageMagick's import, cjpeg and python3.
#
# Usage: bench/bench-editor.sh [build folder] [rounds]   (default: build/ 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)
rounds=${2:-5}

[ -n "${TESSALY_XVFB_DISPLAY:-}" ] || exec "$root/tools/with-xvfb.sh" 1280x1024x24 "$0" "$build" "$rounds"

for program in bin/vestro bin/vestro-editor bench/e2e/e2e_make_content bench/e2e/e2e_drag_latency; do
  [ -x "$build/$program" ] || { echo "bench-editor: build $program first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run" "$work/app/dados/img" "$work/app/dados/prev"
chmod 700 "$work/run"

# The photograph and its legends as the viewer's benchmark makes them (kept
# in the build folder between runs), with a small picture listed before it.
content=$build/e2e-content/pictures/dados
[ -s "$content/img/p24.jpg" ] || "$build/bench/e2e/e2e_make_content" pictures "$build/e2e-content/pictures"
cp "$content/img/p24.jpg" "$content/img/p24.txt" "$work/app/dados/img/"
cp "$content/prev/p24.jpg" "$work/app/dados/prev/"
cp "$build/bin/vestro" "$build/bin/vestro-editor" "$work/app/"
PYTHONPATH="$root/tests/e2e" python3 - "$work/app/dados/" <<'PYEOF'
import sys
from content import jpeg, lines
dados = sys.argv[1]
jpeg(dados + 'img/mapa.jpg', 800, 600, (120, 120, 120))
jpeg(dados + 'prev/mapa.jpg', 120, 90, (120, 120, 120))
lines(dados + 'img/mapa.txt', ['BaseRes=800,600', 'Titulo=Mapa'])
lines(dados + 'topicos.txt', ['*Mapa', '*Foto 24 MP'])
lines(dados + 'imagens.txt', ['[Mapa]', 'mapa', '[Foto 24 MP]', 'p24'])
lines(dados + 'textos.txt', ['[Mapa]', '<p>Mapa</p>', '[Foto 24 MP]', '<p>Foto</p>'])
PYEOF

python3 "$root/bench/e2e/bench_editor.py" "$build" "$work" "$rounds"
if [ -x "$build/bench/bench_editor" ]; then
  echo
  echo "Saving, in process (bench_editor):"
  "$build/bench/bench_editor" --benchmark_filter=BM_SaveAfterAnEdit 2>/dev/null | grep -E 'median|mean'
fi
