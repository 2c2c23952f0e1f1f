#!/usr/bin/env bash
# End-to-end check of the search with the real program on a real X display
# (Xvfb), driven from outside with xdotool: Ctrl+F, type a word that only a
# legend text holds, Enter on the first result, and the viewer must show that
# picture (found on screen by a colour that nothing else has).
#
# Needs xvfb-run, xdotool, cjpeg and ImageMagick's import.
#
# Usage: tests/e2e/search.sh [build folder]    (default: build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)

name=e2e-search
# shellcheck source=common.sh
source "$root/tests/e2e/common.sh"

# ---- Content ---------------------------------------------------------------
# "Rios" lists two pictures; only the legend of "cascata" says "Cachoeira",
# and its picture is a colour found nowhere else on screen.
PYTHONPATH="$root/tests/e2e" python3 - "$work" <<'EOF'
import sys
from content import jpeg, lines
work = sys.argv[1]
dados = work + '/app/dados/'

for name, rgb in (('cascata', (30, 200, 220)), ('ponte', (200, 140, 40))):
    jpeg(dados + 'img/%s.jpg' % name, 800, 600, rgb)
    jpeg(dados + 'prev/%s.jpg' % name, 120, 90, (90, 90, 90))
lines(dados + 'img/cascata.txt', ['BaseRes=800,600', 'Titulo=Queda', '{', 'Text=Cachoeira|do Norte',
                                  'TextCenter=400,300', 'LineCount=0', '}'])
lines(dados + 'img/ponte.txt', ['BaseRes=800,600', 'Titulo=Ponte', '{', 'Text=Travessia',
                                'TextCenter=400,300', 'LineCount=0', '}'])
lines(dados + 'topicos.txt', ['Rios', 'Texto'])
lines(dados + 'imagens.txt', ['[Rios]', 'ponte', 'cascata', '[Texto]'])
lines(dados + 'textos.txt', ['[Rios]', '<p>Os rios e as águas.</p>', '[Texto]', '<p>Um texto.</p>'])
EOF

# ---- Helpers -----------------------------------------------------------------
# Whether a colour covers a good part of the screen.
colour_on_screen() {
  import -window root -depth 8 ppm:- | python3 -c '
import sys
r, g, b = (int(v) for v in sys.argv[1:4])
data = sys.stdin.buffer.read()
header, rest = data.split(b"\n", 1)
size, rest = rest.split(b"\n", 1)
_, pixels = rest.split(b"\n", 1)
w, h = (int(v) for v in size.split())
hits = 0
for y in range(0, h, 4):
    row = pixels[y * w * 3:(y + 1) * w * 3]
    for x in range(0, w, 4):
        if abs(row[3 * x] - r) <= 12 and abs(row[3 * x + 1] - g) <= 12 and abs(row[3 * x + 2] - b) <= 12:
            hits += 1
sys.exit(0 if hits >= 200 else 1)
' "$@"
}

# ---- Start -------------------------------------------------------------------
start_program || fail "the main window did not open"

# Without a window manager the keyboard goes where the pointer is: the
# pointer rests on the tree (146 pixels down: banner 117, border 4, caption 25),
# and a click there makes the window the active one.
xdotool mousemove --window "$main" 45 200 click 1
sleep 0.3

# ---- Search and open -------------------------------------------------------------
before=$(windows)
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 40 "cachoeira norte"
sleep 0.5
xdotool key Return
viewer=$(new_window "$before") || fail "Enter on the result did not open the viewer"

shown=
for _ in $(seq 30); do
  colour_on_screen 30 200 220 && { shown=1; break; }
  sleep 0.2
done
[ -n "$shown" ] || fail "the viewer does not show the picture found"
colour_on_screen 200 140 40 && fail "the viewer shows another picture"
echo "ok: the viewer shows the picture whose legend holds the words typed"
echo "e2e-search: passed"
