#!/usr/bin/env bash
# End-to-end check of the viewer's gestures with the real program on a real X
# display (Xvfb), driven from outside with xdotool: Ctrl+wheel at a point of
# the picture zooms in keeping that point under the pointer, a drag with the
# left button pans the zoomed picture with the pointer, F11 fills the screen
# and Escape leaves full screen before a second Escape closes the viewer.
# On the way, the main window's class is the one its desktop entry names.
# The picture is a gradient, so its colour tells which point of it is on
# screen.
#
# Needs xvfb-run, xdotool, xev, xprop, cjpeg and ImageMagick's import.
#
# Usage: tests/e2e/gestures.sh [build folder]    (default: build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)

name=e2e-gestures
# shellcheck source=common.sh
source "$root/tests/e2e/common.sh"

for tool in xev xprop cjpeg import; do
  command -v "$tool" >/dev/null || { echo "e2e-gestures: $tool missing, skipped"; exit 77; }
done

# ---- Content ---------------------------------------------------------------
# "grade" is 1000x500: red grows to the right, green downwards.
PYTHONPATH="$root/tests/e2e" python3 - "$work" <<'EOF'
import os, subprocess, sys, tempfile
from content import jpeg, lines
work = sys.argv[1]
dados = work + '/app/dados/'
w, h = 1000, 500
with tempfile.NamedTemporaryFile(suffix='.ppm', delete=False) as ppm:
    ppm.write(b'P6\n%d %d\n255\n' % (w, h))
    ppm.write(b''.join(bytes((x * 255 // (w - 1), y * 255 // (h - 1), 128)) for y in range(h) for x in range(w)))
subprocess.check_call(['cjpeg', '-quality', '98', '-outfile', dados + 'img/grade.jpg', ppm.name])
os.unlink(ppm.name)
jpeg(dados + 'prev/grade.jpg', 120, 90, (90, 90, 90))
lines(dados + 'img/grade.txt', ['BaseRes=1000,500', 'Titulo=Grade', '{', 'Text=Quadriculado',
                                'TextCenter=950,470', 'LineCount=0', '}'])
lines(dados + 'topicos.txt', ['Mapas'])
lines(dados + 'imagens.txt', ['[Mapas]', 'grade'])
lines(dados + 'textos.txt', ['[Mapas]', '<p>Mapas.</p>'])
EOF

# ---- Helpers -----------------------------------------------------------------
# The colour of one pixel of the screen as "r g b".
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 rgb:- | od -An -tu1 | awk '{print $1, $2, $3}'
}

# Whether two colours "r g b" are within a tolerance of each other.
near() {
  local tolerance=$3
  read -r r1 g1 b1 <<<"$1"
  read -r r2 g2 b2 <<<"$2"
  local d
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
    [ "${d#-}" -le "$tolerance" ] || return 1
  done
}

# The picture pane's top-left corner on the screen: the viewer's client area
# has the banner (41 high) across and the left panel (152 wide) down the side.
pane_origin() {
  eval "$(xdotool getwindowgeometry --shell "$viewer")"
  pane_x=$((X + 152))
  pane_y=$((Y + 41))
}

# ---- Open the viewer -----------------------------------------------------------
start_program || fail "the main window did not open"
# Docks and task bars match the window to the menu entry by its class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$root/packaging/org.tessaly.Tessaly.desktop")
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
xprop -id "$main" WM_CLASS | grep -q "\"$wm_class\"\$" \
  || fail "the window's class is not the desktop entry's $wm_class: $(xprop -id "$main" WM_CLASS)"
echo "ok: the window's class is the desktop entry's StartupWMClass ($wm_class)"
xdotool mousemove --window "$main" 45 200 click 1
sleep 0.3
before=$(windows)
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 40 "quadriculado"
sleep 0.5
xdotool key Return
viewer=$(new_window "$before") || fail "the viewer did not open"
sleep 0.5
pane_origin

# ---- Ctrl+wheel at a point -------------------------------------------------------
# The fitted picture is 480x240 at (0, 63) of the pane; the pointer rests
# at (360, 120) of the pane, three quarters across and a quarter down it.
px=$((pane_x + 360)); py=$((pane_y + 120))
xdotool mousemove "$px" "$py"
sleep 0.3
under=$(pixel "$px" "$py")
corner=$(pixel $((pane_x + 20)) $((pane_y + 80)))
xdotool keydown ctrl click 4 keyup ctrl
sleep 0.8
after=$(pixel "$px" "$py")
near "$under" "$after" 8 || fail "Ctrl+wheel moved the point under the pointer: $under before, $after after"
near "$corner" "$(pixel $((pane_x + 20)) $((pane_y + 80)))" 8 \
  && fail "Ctrl+wheel did not zoom: the picture's corner is where it was"
xdotool keydown ctrl click 4 click 4 keyup ctrl
sleep 0.8
after=$(pixel "$px" "$py")
near "$under" "$after" 8 || fail "two more notches moved the point under the pointer: $under before, $after after"
echo "ok: Ctrl+wheel zooms in keeping the point under the pointer ($under)"

# ---- Drag to pan -------------------------------------------------------------------
# Dragged 120 left and 60 up, the point that was under the pointer comes along.
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((px - 20 * step)) $((py - 10 * step))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.5
dragged=$(pixel $((px - 120)) $((py - 60)))
near "$under" "$dragged" 8 || fail "the drag did not take the picture along: $under wanted, $dragged found"
[ "$(xdotool search --onlyvisible --name . | grep -c "^$viewer\$")" = 1 ] || fail "the drag closed the viewer"
echo "ok: dragging with the left button pans the picture with the pointer"

# ---- Full screen -----------------------------------------------------------------------
# There is no window manager on this server to carry out a change of state,
# so what shows is the request the program sends to the root window for it:
# xev on the root window counts them. The first Escape must send one (leaving
# full screen) and keep the viewer; only the second closes it.
xev -root -event structure >"$work/root-events" 2>&1 &
xev_pid=$!
sleep 0.5
requests() { grep -c '(_NET_WM_STATE)' "$work/root-events" || true; }
visible() { xdotool search --onlyvisible --name . | grep -qx "$viewer"; }
xdotool key F11
sleep 0.8
entered=$(requests)
[ "$entered" -gt 0 ] || fail "F11 did not ask for full screen"
echo "ok: F11 asks for full screen"
xdotool key Escape
sleep 0.8
[ "$(requests)" -gt "$entered" ] || fail "Escape in full screen did not ask to leave it"
visible || fail "the first Escape closed the viewer instead of leaving full screen"
xdotool key Escape
sleep 0.8
kill "$xev_pid" 2>/dev/null; wait "$xev_pid" 2>/dev/null || true
visible && fail "the second Escape did not close the viewer"
echo "ok: Escape leaves full screen, then closes the viewer"
echo "e2e-gestures: passed"
