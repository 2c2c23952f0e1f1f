#!/usr/bin/env bash
# End-to-end check of what a screen reader gets, with the real program on a
# real X display (Xvfb) and a real AT-SPI client (pyatspi) on its own session
# bus and accessibility bus:
#   1. list the program's accessible tree: the tree "Tópicos", the actions as
#      push buttons with their texts;
#   2. open a gallery (one click, as a person would), press its thumbnail
#      through the thumbnail's accessible action: the viewer opens, its
#      picture an image named by the picture's title and described by its
#      legends;
#   3. press the picture's linked legend through its accessible action: the
#      viewer follows the link to the other picture.
#
# Usage: tests/e2e/accessibility.sh [build folder]    (default: build/)
# Needs xvfb-run, xdotool, cjpeg, dbus-run-session, at-spi2-core and python3-pyatspi.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)

# An X server of its own, on Qt's real (xcb) platform even when the caller
# chose the offscreen one for the other tests, and a session bus of its own.
[ -n "${TESSALY_XVFB_DISPLAY:-}" ] || exec "$root/tools/with-xvfb.sh" 1280x1024x24 "$0" "$build"
if [ -z "${TESSALY_E2E_BUS_READY:-}" ]; then
  exec env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS TESSALY_E2E_BUS_READY=1 \
    dbus-run-session -- "$0" "$build"
fi

# Debian's own interpreter, which has the AT-SPI bindings.
python=/usr/bin/python3
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/program.log" ] && { echo "--- program output" >&2; cat "$work/program.log" >&2; }
  exit 1
}

# ---- Content ---------------------------------------------------------------
# "Fotos" (marked: opens straight as a gallery) with the picture "ponte",
# whose legend "Ponte velha" links to "rio", and the plain legend "Margem".
mkdir -p "$work/app/dados/img" "$work/app/dados/prev" "$work/run"
chmod 700 "$work/run"
cp "$build/bin/vestro" "$work/app/"
PYTHONPATH="$root/tests/e2e" "$python" - "$work" <<'EOF'
import subprocess, sys
from content import jpeg, lines
work = sys.argv[1]
dados = work + '/app/dados/'

def legend(text, link, x, y):
    return ['{', 'Text=' + text, 'LinkTo=' + link, 'TextCenter=%d,%d' % (x, y), 'LineCount=0', '}']

for name, title, legends in [
        ('ponte', 'Ponte sobre o rio', legend('Ponte velha', 'rio', 300, 200) + legend('Margem', '', 700, 400)),
        ('rio', 'O rio', legend('Água', '', 400, 300))]:
    jpeg(dados + 'img/%s.jpg' % name, 1000, 500, (40, 120, 60))
    jpeg(dados + 'prev/%s.jpg' % name, 120, 90, (201, 31, 202))
    lines(dados + 'img/%s.txt' % name, ['BaseRes=1000,500', 'Titulo=' + title] + legends)
lines(dados + 'topicos.txt', ['*Fotos', 'Texto'])
lines(dados + 'imagens.txt', ['[Fotos]', 'ponte', '[Texto]'])
lines(dados + 'textos.txt', ['[Fotos]', '<p>Fotos</p>', '[Texto]', '<p>Um texto.</p>'])
EOF

# ---- Start -------------------------------------------------------------------
export XDG_RUNTIME_DIR=$work/run
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
(cd "$work/app" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec ./vestro >"$work/program.log" 2>&1) &
pids+=($!)

"$python" - "$work" <<'EOF' || fail "the accessibility check failed"
import subprocess, sys, time
import pyatspi

def wait_for(what, find, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            found = find()
        except Exception:
            found = None
        if found:
            return found
        time.sleep(0.2)
    sys.exit('timed out waiting for ' + what)

def walk(node, depth=0):
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)

def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name in ('Tessaly', 'vestro'):
            return app
    return None

def find(root, role, name=None):
    for node, _ in walk(root):
        try:
            if node.getRoleName() == role and (name is None or node.name == name):
                return node
        except Exception:
            pass
    return None

def press_action(node):
    actions = node.queryAction()
    names = [actions.getName(i).lower() for i in range(actions.nActions)]
    if 'press' not in names:
        sys.exit('%s "%s" has no press action, only %s' % (node.getRoleName(), node.name, names))
    return actions, names.index('press')

def press(node):
    actions, index = press_action(node)
    actions.doAction(index)

app = wait_for('the program on the accessibility bus', lambda: program() if find(program(), 'push button', 'Sair') else None)
print('--- accessible tree of the main window')
for node, depth in walk(app):
    print('  ' * depth + '%s "%s"' % (node.getRoleName(), node.name))

tree = find(app, 'tree', 'Tópicos') or find(app, 'tree table', 'Tópicos')
if not tree:
    sys.exit('no tree named "Tópicos"')
for label in ['Sair', 'Imprimir', 'Copiar', 'Exportar']:
    button = find(app, 'push button', label)
    if not button:
        sys.exit('no push button "%s"' % label)
    press_action(button)
print('ok: the tree "Tópicos" and the actions as push buttons with a press action')

# The gallery: "Fotos" is the tree's first row, 146 pixels down (see output.sh).
subprocess.check_call(['xdotool', 'search', '--sync', '--onlyvisible', '--name', 'Tessaly',
                       'mousemove', '--window', '%1', '45', '150', 'click', '1'])
thumbnail = wait_for('the thumbnail', lambda: find(program(), 'push button', 'Ponte sobre o rio'))
press(thumbnail)
picture = wait_for('the viewer\'s picture', lambda: find(program(), 'image', 'Ponte sobre o rio'))
print('--- accessible tree of the picture')
for node, depth in walk(picture):
    print('  ' * depth + '%s "%s" (%s)' % (node.getRoleName(), node.name, node.description))
if 'Ponte velha' not in picture.description or 'Margem' not in picture.description:
    sys.exit('the picture\'s description does not list its legends: "%s"' % picture.description)
if not find(program(), 'check box', 'Exibir Legendas'):
    sys.exit('no check box named "Exibir Legendas"')
link = find(picture, 'link', 'Ponte velha')
if not link or find(picture, 'link', 'Margem'):
    sys.exit('the linked legend, and only it, must be a link of the picture')
print('ok: the thumbnail opened the viewer on "%s"; its legend is a link' % picture.name)

press(link)
wait_for('the linked picture', lambda: find(program(), 'image', 'O rio'))
print('ok: pressing the legend "Ponte velha" opened "O rio"')
EOF
echo "e2e-accessibility: passed"
