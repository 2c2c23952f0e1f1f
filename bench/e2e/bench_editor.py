#!/usr/bin/env python3
"""Figures for bench/bench-editor.sh, on the display it starts.

Programs report their paints themselves (TESSALY_REPORT_PAINTS=1): "input
release T" when a click's release arrives and "paint WINDOW T" when a window
has finished its first paint after it, T in ms on the program's clock. An
open is timed from the release, on which both the gallery's thumbnail and the
editor's list act. A drag step is timed from outside, by e2e_drag_latency.
"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Program, find_colour, visible_windows, window_origin, xdotool  # noqa: E402

THUMBNAIL = (201, 31, 202)  # the photograph's thumbnail colour
PHOTO = (6000, 4000)
# The point dragged: legend 55's leader line end, as the content is made
# (make_content.cpp: x = w/20 + (i%10)*w/11, y = h/20 + (i/10%10)*h/11, end +w/30, +h/30).
POINT = (6000 // 20 + 5 * 6000 // 11 + 6000 // 30, 4000 // 20 + 5 * 4000 // 11 + 4000 // 30)
# The editor's layout: left panel, right panel, top panel; its window size.
LEFT, RIGHT, TOP = 172, 270, 41


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def release_to_paint(program, window, x, y, painted, timeout=120):
    program.drain()
    xdotool('mousemove', '--window', window, str(x), str(y), 'click', '1')
    _, release = program.wait_for(('input', 'release'), timeout)
    _, paint = program.wait_for(('paint', painted), timeout)
    return float(paint[2]) - float(release[2])


def wait_for_colour(rgb):
    for _ in range(100):
        found = find_colour(rgb)
        if found:
            return found
        time.sleep(0.1)
    raise RuntimeError('colour %s not on screen' % (rgb,))


def fit(picture, pane):
    """The viewer's fit: FitPicture of viewgeometry.cpp."""
    pw, ph = picture
    sw, sh = pane
    k = sw / pw
    if sh >= k * ph:
        w, h = sw, int(k * ph)
    else:
        w, h = int(sh / ph * pw), sh
    return ((sw - w) // 2, (sh - h) // 2, w, h)


class Bench:
    def __init__(self, build, work, rounds):
        self.build, self.work, self.rounds = build, work, rounds
        self.env = dict(os.environ, TESSALY_REPORT_PAINTS='1', HOME=work + '/home', XDG_RUNTIME_DIR=work + '/run')
        self.env.pop('QT_QPA_PLATFORM', None)
        self.samples = {}

    def add(self, key, value):
        self.samples.setdefault(key, []).append(value)

    def start(self, argv, painted):
        program = Program(argv, self.work + '/home', self.env)
        program.wait_for(('paint', painted))
        windows = visible_windows(program.pid)
        if not windows:
            raise RuntimeError('no window of %s on screen' % argv[0])
        time.sleep(0.5)
        return program, windows[0]

    def viewer_open(self):
        program, main = self.start([self.work + '/app/vestro'], 'formVestro')
        try:
            # The second topic of the tree opens its gallery; a click that
            # came before the tree was ready is given again.
            for attempt in range(5):
                try:
                    release_to_paint(program, main, 45, 165, 'formVestro', timeout=5)
                    break
                except RuntimeError:
                    if attempt == 4:
                        raise
            x, y = wait_for_colour(THUMBNAIL)
            ox, oy = window_origin(main)
            return release_to_paint(program, main, x - ox, y - oy, '!formVestro')
        finally:
            program.end()

    def editor_open(self):
        program, window = self.start([self.work + '/app/vestro-editor', self.work + '/app/dados'], 'TformEditor')
        try:
            x, y = wait_for_colour(THUMBNAIL)  # its entry in the list of pictures
            ox, oy = window_origin(window)
            return release_to_paint(program, window, x - ox, y - oy, 'TformEditor')
        finally:
            program.end()

    def editor_drag(self):
        program, window = self.start([self.work + '/app/vestro-editor', self.work + '/app/dados/img/p24.jpg'],
                                     'TformEditor')
        try:
            geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', window], check=True,
                                      stdout=subprocess.PIPE, text=True).stdout.split()
            values = dict(item.split('=') for item in geometry)
            wx, wy, ww, wh = (int(values[k]) for k in ('X', 'Y', 'WIDTH', 'HEIGHT'))
            px, py, pw, ph = fit(PHOTO, (ww - LEFT - RIGHT, wh - TOP))
            x = wx + LEFT + px + round(POINT[0] * pw / PHOTO[0])
            y = wy + TOP + py + round(POINT[1] * ph / PHOTO[1])
            xdotool('mousemove', str(x), str(y))
            time.sleep(0.2)
            xdotool('mousedown', '1')
            # Past the distance a drag starts at, so every step moves the point.
            xdotool('mousemove', str(x + 12), str(y))
            time.sleep(0.3)
            out = subprocess.run([self.build + '/bench/e2e/e2e_drag_latency', str(x + 12), str(y), '3', '1', '40'],
                                 check=True, stdout=subprocess.PIPE, text=True).stdout.split()
            xdotool('mouseup', '1')
            steps = [float(out[i + 1]) for i, word in enumerate(out) if word == 'step_ms']
            return steps
        finally:
            program.end()

    def run(self):
        for r in range(self.rounds):
            viewer = self.viewer_open()
            editor = self.editor_open()
            steps = self.editor_drag()
            self.add('viewer_open', viewer)
            self.add('editor_open', editor)
            self.add('open_ratio', editor / viewer)
            self.add('drag_median', statistics.median(steps))
            self.add('drag_max', max(steps))
            self.add('drag_over_16', sum(1 for s in steps if s > 16))
            log('round %d: viewer open %.1f ms, editor open %.1f ms, drag steps median %.1f max %.1f ms'
                % (r + 1, viewer, editor, statistics.median(steps), max(steps)))
        self.report()

    def report(self):
        def spread(key, unit=''):
            values = self.samples[key]
            return '%.2f%s (%.2f-%.2f)' % (statistics.median(values), unit, min(values), max(values))

        print('Legend editor, 6000x4000 (24 MP) photograph with 100 legends: median (min-max) over %d rounds'
              % self.rounds)
        print('  %-42s %s' % ('viewer: thumbnail release to paint', spread('viewer_open', ' ms')))
        print('  %-42s %s' % ('editor: list entry release to paint', spread('editor_open', ' ms')))
        print('  %-42s %s  [goal <= 1.3x]' % ('editor / viewer, same round', spread('open_ratio', 'x')))
        print('  %-42s %s  [goal <= 16 ms]' % ('drag: mouse move to pixels, median step', spread('drag_median', ' ms')))
        print('  %-42s %s' % ('drag: slowest of 40 steps', spread('drag_max', ' ms')))
        print('  %-42s %s' % ('drag: steps over 16 ms, of 40', spread('drag_over_16')))


if __name__ == '__main__':
    Bench(sys.argv[1], sys.argv[2], int(sys.argv[3])).run()
