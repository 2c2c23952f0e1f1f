#!/usr/bin/env python3
"""Drives the legend editor on an X display for tests/e2e/editor.sh.

The pictures are flat colours, so each is found on screen by its colour; a
point of the legend file (BaseRes 800x600) is put on screen as the renderer
puts it: the picture's left or top plus the coordinate scaled by the
picture's size on screen over BaseRes, rounded half to even."""

import subprocess
import sys
import time

work = sys.argv[1]
LEGENDS = work + '/app/dados/img/porto.txt'
PORTO = (40, 120, 200)
ILHA = (30, 170, 60)
YELLOW = (255, 255, 0)
AQUA = (0, 255, 255)
BASE = (800, 600)


def fail(message):
    print('FAIL: ' + message, file=sys.stderr)
    sys.exit(1)


def xdotool(*args):
    subprocess.check_call(['xdotool'] + [str(a) for a in args])


class Screen:
    def __init__(self):
        data = subprocess.check_output(['import', '-window', 'root', '-depth', '8', 'ppm:-'])
        _, rest = data.split(b'\n', 1)
        size, rest = rest.split(b'\n', 1)
        _, self.pixels = rest.split(b'\n', 1)
        self.w, self.h = (int(v) for v in size.split())

    def at(self, x, y):
        i = 3 * (y * self.w + x)
        return tuple(self.pixels[i:i + 3])

    def rect_of(self, rgb, area=None, tolerance=8):
        """The bounding box (x, y, w, h) of the pixels of a colour."""
        x0, y0, x1, y1 = area or (0, 0, self.w, self.h)
        found = None
        for y in range(y0, y1):
            row = self.pixels[3 * (y * self.w + x0):3 * (y * self.w + x1)]
            xs = [x for x in range(0, x1 - x0, 2)
                  if all(abs(row[3 * x + k] - rgb[k]) <= tolerance for k in range(3))]
            if xs:
                left, right = x0 + xs[0], x0 + xs[-1]
                if found is None:
                    found = [left, y, right, y]
                else:
                    found = [min(found[0], left), found[1], max(found[2], right), y]
        if not found:
            return None
        # The scan steps by two: widen to the picture's true edges.
        left, top, right, bottom = found
        while left > x0 and self.near(left - 1, top + (bottom - top) // 2, rgb, tolerance):
            left -= 1
        while right + 1 < x1 and self.near(right + 1, top + (bottom - top) // 2, rgb, tolerance):
            right += 1
        return (left, top, right - left + 1, bottom - top + 1)

    def near(self, x, y, rgb, tolerance=12):
        return all(abs(a - b) <= tolerance for a, b in zip(self.at(x, y), rgb))

    def count(self, rgb, cx, cy, radius):
        return sum(1 for y in range(cy - radius, cy + radius + 1) for x in range(cx - radius, cx + radius + 1)
                   if self.near(x, y, rgb))


def on_screen(rect, point):
    x, y, w, h = rect
    return (x + round(point[0] * w / BASE[0]), y + round(point[1] * h / BASE[1]))


def wait_for(what, test, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = test()
        if result:
            return result
        time.sleep(0.2)
    fail(what)


def drag(start, end, steps=12):
    xdotool('mousemove', *start)
    time.sleep(0.1)
    xdotool('mousedown', 1)
    for i in range(1, steps + 1):
        xdotool('mousemove', start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.03)
    xdotool('mouseup', 1)
    time.sleep(0.3)


def legend_file():
    """The blocks of the legend file, each a dict of its keys, and its lines."""
    text = open(LEGENDS, 'rb').read().decode('cp1252')
    blocks, block = [], None
    for line in text.split('\r\n'):
        if line == '{':
            block = {}
        elif line == '}':
            blocks.append(block)
            block = None
        elif block is not None and '=' in line:
            key, value = line.split('=', 1)
            block.setdefault(key, value)
    return blocks, text


def point(value):
    x, y = value.split(',')
    return (int(x), int(y))


def within_one(found, wanted, what):
    if abs(found[0] - wanted[0]) > 1 or abs(found[1] - wanted[1]) > 1:
        fail('%s saved at %s, the mouse let go at %s' % (what, found, wanted))


# ---- In the editor --------------------------------------------------------------
editor = wait_for('the editor does not show the picture', lambda: Screen().rect_of(PORTO))
time.sleep(0.5)
editor = Screen().rect_of(PORTO)
print('ok: the editor shows the picture at', editor)

point_wanted, box_wanted, new_wanted = (600, 420), (260, 500), (620, 110)
drag(on_screen(editor, (300, 300)), on_screen(editor, point_wanted))
drag(on_screen(editor, (560, 480)), on_screen(editor, box_wanted))

spot = on_screen(editor, new_wanted)
xdotool('mousemove', *spot)
time.sleep(0.1)
xdotool('click', '--repeat', 2, '--delay', 60, 1)
time.sleep(0.5)
xdotool('type', '--delay', 40, 'Cais')
xdotool('key', 'Tab')
time.sleep(0.2)
xdotool('type', '--delay', 40, 'ilha')
time.sleep(0.3)
xdotool('key', 'Escape')
xdotool('key', 'Return')
time.sleep(0.2)
xdotool('mousemove', *on_screen(editor, (400, 580)))
original = open(LEGENDS, 'rb').read()
xdotool('key', 'ctrl+s')
# Events are handled in order: once the file changed, everything before Ctrl+S is in it.
wait_for('Ctrl+S did not save the file', lambda: open(LEGENDS, 'rb').read() != original, seconds=30)
time.sleep(0.3)

blocks, text = legend_file()
if not text.startswith('; o porto visto do mar\r\nBaseRes=800,600\r\nTitulo=Porto\r\n'):
    fail('the lines the editor had no reason to touch changed:\n' + text)
if len(blocks) != 3:
    fail('the file has %d legends, not 3:\n%s' % (len(blocks), text))
within_one(point(blocks[0]['Line0']), point_wanted, 'the leader line end')
within_one(point(blocks[1]['TextCenter']), box_wanted, 'the box')
new = blocks[2]
if new.get('Text') != 'Cais' or new.get('LinkTo') != 'ilha':
    fail('the new legend is %s' % new)
within_one(point(new['TextCenter']), new_wanted, 'the new legend')
print('ok: the file holds the new places and the new legend with its link')

# ---- In the viewer, opened from the editor -----------------------------------------
def windows():
    out = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '.'], capture_output=True, text=True).stdout
    return set(out.split())


def geometry(window):
    out = subprocess.check_output(['xdotool', 'getwindowgeometry', '--shell', window], text=True)
    values = dict(line.split('=', 1) for line in out.split())
    return tuple(int(values[k]) for k in ('X', 'Y', 'WIDTH', 'HEIGHT'))


before = windows()
xdotool('key', 'F5')
opened = wait_for('F5 did not open the viewer', lambda: windows() - before)
time.sleep(1.0)
x, y, w, h = geometry(sorted(opened)[0])
viewer = wait_for('the viewer does not show the picture', lambda: Screen().rect_of(PORTO, (x, y, x + w, y + h)))
time.sleep(0.5)
shown = Screen()
viewer = shown.rect_of(PORTO, (x, y, x + w, y + h))
print('ok: the viewer shows the picture at', viewer)

cx, cy = on_screen(viewer, box_wanted)
if shown.count(YELLOW, cx, cy, 12) < 20:
    fail('the viewer does not draw the moved box at its new place %s' % ((cx, cy),))
ox, oy = on_screen(viewer, (560, 480))
if shown.count(YELLOW, ox, oy, 4) > 0:
    fail('the viewer still draws the box at its old place')
ex, ey = on_screen(viewer, point_wanted)
if shown.count((0, 0, 0), ex, ey, 2) == 0:
    fail('the viewer draws no leader line to the moved end %s' % ((ex, ey),))
nx, ny = on_screen(viewer, new_wanted)
if shown.count(AQUA, nx, ny, 12) < 20:
    fail('the viewer does not draw the new linked legend at %s' % ((nx, ny),))
print('ok: the viewer draws the moved box, the moved end and the new legend where the mouse left them')

xdotool('mousemove', nx, ny + 4)
time.sleep(0.2)
xdotool('click', 1)
wait_for('the new legend\'s link does not open its picture',
         lambda: (lambda r: r and r[2] > 100)(Screen().rect_of(ILHA, (x, y, x + w, y + h))))
print('ok: the new legend opens the picture it links to')
xdotool('key', 'Escape')
time.sleep(0.5)
xdotool('key', 'ctrl+q')
time.sleep(0.5)
