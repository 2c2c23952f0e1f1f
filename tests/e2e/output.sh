#!/usr/bin/env bash
# End-to-end check of picture copy and text printing with the real program on
# a real X display (Xvfb), driven from outside like a person would, with
# mouse clicks and keys from xdotool:
#   1. open a topic's gallery, open its picture, click "Copiar", and read the
#      clipboard from another process (xclip): it must offer image/png, and
#      the PNG must be 1024x768;
#   2. open a text topic, click "Imprimir", print to a PDF file from Qt's
#      print dialog, and count the pages with pdfinfo.
#
# The program runs from a copy of build/bin/vestro next to a small generated
# "dados" folder, so the screen positions used below come from known content.
# Needs xvfb-run, xdotool, xclip, pdfinfo, cjpeg and ImageMagick's import.
#
# Usage: tests/e2e/output.sh [build folder]    (default: build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)

name=e2e-output
# shellcheck source=common.sh
source "$root/tests/e2e/common.sh"

# ---- Content ---------------------------------------------------------------
# "Fotos" (marked: opens straight as a gallery) with one 1000x500 picture
# whose thumbnail is a colour found nowhere else on screen; "Texto" with 98
# lines, which with the title and its blank line fill two printed pages at
# 11 points (A4 or Letter).
PYTHONPATH="$root/tests/e2e" python3 - "$work" <<'EOF'
import sys
from content import jpeg, lines
work = sys.argv[1]
dados = work + '/app/dados/'

jpeg(dados + 'img/foto.jpg', 1000, 500, (40, 120, 60))
jpeg(dados + 'prev/foto.jpg', 120, 90, (201, 31, 202))
lines(dados + 'img/foto.txt', ['BaseRes=1000,500', 'Titulo=Foto de teste', '{', 'Text=Legenda',
                               'LinkTo=', 'TextCenter=500,250', 'LineCount=0', '}'])
lines(dados + 'topicos.txt', ['*Fotos', 'Texto'])
lines(dados + 'imagens.txt', ['[Fotos]', 'foto', '[Texto]'])
lines(dados + 'textos.txt', ['[Fotos]', '<p>Fotos</p>', '[Texto]',
                             '<br>'.join('Linha %d do texto' % i for i in range(1, 99))])
EOF

# ---- Helpers -----------------------------------------------------------------
window_gone() {
  for _ in $(seq 50); do
    windows | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

# Everything is clicked, dialogs' buttons included: there is no window
# manager to move the keyboard focus, and a dialog closed by a key sent to its
# window leaves Qt ignoring the next clicks on the labels of the window below.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# Clicks at dx, dy from the window's right and bottom edges.
click_from_corner() {
  local size
  size=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  click_in "$1" $(( ${size% *} - $2 )) $(( ${size#* } - $3 ))
}
height_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }

# The centre of the pixels of one colour on screen, as "x y".
find_colour() {
  import -window root -depth 8 ppm:- | python3 -c '
import sys
r, g, b = (int(v) for v in sys.argv[1:4])
data = sys.stdin.buffer.read()
header, rest = data.split(b"\n", 1)
size, rest = rest.split(b"\n", 1)
_, pixels = rest.split(b"\n", 1)
w, h = (int(v) for v in size.split())
xs, ys = [], []
for y in range(0, h, 2):
    row = pixels[y * w * 3:(y + 1) * w * 3]
    for x in range(0, w, 2):
        if abs(row[3 * x] - r) <= 12 and abs(row[3 * x + 1] - g) <= 12 and abs(row[3 * x + 2] - b) <= 12:
            xs.append(x)
            ys.append(y)
if len(xs) < 20:
    sys.exit(1)
print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
' "$@"
}

# ---- Start -------------------------------------------------------------------
start_program || fail "the main window did not open"

# Main window layout: the tree's first row starts 146 pixels down (banner
# 117, border 4, caption 25); the output labels sit 4 pixels into the
# 31-pixel bottom panel, from x = 8.
click_in "$main" 45 150

# ---- Copy a picture ------------------------------------------------------------
thumb=
for _ in $(seq 20); do
  thumb=$(find_colour 201 31 202) && break
  sleep 0.2
done
[ -n "$thumb" ] || fail "the gallery's thumbnail is not on screen"
before=$(windows)
xdotool mousemove ${thumb% *} ${thumb#* } click 1
viewer=$(new_window "$before") || fail "the viewer did not open"

# The viewer's "Copiar": 12, 34 in the left panel, under the 41-pixel top.
before=$(windows)
click_in "$viewer" 37 85
message=$(new_window "$before") || fail "no message after copying"

targets=$(timeout 10 xclip -selection clipboard -t TARGETS -o) || fail "xclip could not read the clipboard"
grep -qx 'image/png' <<<"$targets" || fail "the clipboard offers no image/png: $targets"
timeout 10 xclip -selection clipboard -t image/png -o >"$work/clipboard.png" || fail "xclip could not read the image"
size=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
print("%dx%d" % struct.unpack(">II", data[16:24]))' "$work/clipboard.png") || fail "the clipboard image is no PNG"
[ "$size" = "1024x768" ] || fail "the clipboard image is $size, not 1024x768"
echo "ok: the clipboard holds a ${size} image (image/png)"

click_from_corner "$message" 55 22  # "OK"
window_gone "$message" || fail "the message box did not close"
click_in "$viewer" 60 $(( $(height_of "$viewer") - 20 ))  # "Voltar ao Início"
window_gone "$viewer" || fail "the viewer did not close"

# ---- Print a text to PDF ---------------------------------------------------------
# Where printers are installed the dialog would pick one of them, and paper.
if command -v lpstat >/dev/null && [ -n "$(lpstat -e 2>/dev/null)" ]; then
  echo "skipped: printing, since this machine has printers"
  echo "e2e-output: passed"
  exit 0
fi
# "Texto" is the tree's second row, 13 pixels below the first.
click_in "$main" 45 165
for try in $(seq 20); do
  find_colour 201 31 202 >/dev/null || break
  [ "$try" = 20 ] && fail "the text topic did not replace the gallery"
  sleep 0.2
done
before=$(windows)
click_in "$main" 30 $(( $(height_of "$main") - 17 ))
dialog=$(new_window "$before") || fail "the print dialog did not open"
# With no printer installed the dialog offers printing to a PDF file, by
# default print.pdf in the home folder.
pdf=$work/home/print.pdf
click_from_corner "$dialog" 139 24  # "Imprimir"
for _ in $(seq 100); do
  if window_gone "$dialog" && [ -s "$pdf" ] && pdfinfo "$pdf" >/dev/null 2>&1; then
    break
  fi
  sleep 0.1
done
pages=$(pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages: *//p') || true
[ -n "$pages" ] || fail "no PDF was printed"
[ "$pages" = 2 ] || fail "the PDF has $pages pages, not 2"
echo "ok: the printed text has $pages pages"
echo "e2e-output: passed"
