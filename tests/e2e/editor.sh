#!/usr/bin/env bash
# End-to-end check of the legend editor with the real program on a real X
# display (Xvfb), driven from outside with xdotool: open a picture, drag a
# leader line's end and a legend's box with the mouse, add a legend with a
# link by a double click and the keyboard, save with Ctrl+S. Then the file
# holds the new places (within one BaseRes unit of where the mouse let go),
# the viewer opened from the editor (F5) draws the legends there, a click on
# the new legend opens the picture it links to, and the content checker
# reports exactly what it reported before.
#
# Needs xvfb-run, xdotool, cjpeg, python3 and ImageMagick's import.
#
# Usage: tests/e2e/editor.sh [build folder]    (default: build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)

name=e2e-editor
# shellcheck source=common.sh
source "$root/tests/e2e/common.sh"
cp "$build/bin/vestro-editor" "$build/bin/vestro-verificar" "$work/app/"

PYTHONPATH="$root/tests/e2e" python3 - "$work" <<'PYEOF'
import sys
from content import jpeg, lines
dados = sys.argv[1] + '/app/dados/'
for name, rgb in (('porto', (40, 120, 200)), ('ilha', (30, 170, 60))):
    jpeg(dados + 'img/%s.jpg' % name, 800, 600, rgb)
    jpeg(dados + 'prev/%s.jpg' % name, 120, 90, (90, 90, 90))
lines(dados + 'img/porto.txt', ['; o porto visto do mar', 'BaseRes=800,600', 'Titulo=Porto',
                                '{', 'Text=Farol', 'TextCenter=200,150', 'LineCount=1', 'Line0=300,300', '}',
                                '{', 'Text=Armazém', 'TextCenter=560,480', 'LineCount=0', '}'])
lines(dados + 'img/ilha.txt', ['BaseRes=800,600', 'Titulo=Ilha'])
lines(dados + 'topicos.txt', ['Costa'])
lines(dados + 'imagens.txt', ['[Costa]', 'porto', 'ilha'])
lines(dados + 'textos.txt', ['[Costa]', '<p>O porto e a ilha.</p>'])
PYEOF

checker_before=$("$work/app/vestro-verificar" "$work/app/dados" 2>&1) && status_before=0 || status_before=$?

export XDG_RUNTIME_DIR=$work/run
chmod 700 "$work/run"
before=$(windows)
(cd "$work/home" && HOME=$work/home exec "$work/app/vestro-editor" "$work/app/dados/img/porto.jpg" \
  >"$work/program.log" 2>&1) &
app_pid=$!
new_window "$before" >/dev/null || fail "the editor's window did not open"

python3 "$root/tests/e2e/editor_driver.py" "$work" || fail "the editor did not do what was asked (above)"

checker_after=$("$work/app/vestro-verificar" "$work/app/dados" 2>&1) && status_after=0 || status_after=$?
[ "$status_after" = "$status_before" ] && [ "$checker_after" = "$checker_before" ] \
  || fail "the checker reports something new: before ($status_before): $checker_before; after ($status_after): $checker_after"
echo "ok: the checker reports what it did before ($status_after)"
echo "e2e-editor: passed"
