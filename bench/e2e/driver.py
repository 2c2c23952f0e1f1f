#!/usr/bin/env python3
"""End-to-end figures of the program on a real X display, run by
bench/bench-e2e.sh (which starts the display and makes the content).

Every round launches each side as a fresh process, in turn, so that a load
that comes and goes on a shared machine weighs on both sides of a ratio
alike; each ratio is taken within a round, and the report gives the median
of the rounds with their minimum and maximum.

The program reports its paints itself (TESSALY_REPORT_PAINTS=1): "input
press T" when a click arrives and "paint WINDOW T" when a window has finished
its first paint after it (T in ms on the program's clock). Launch times are
taken here, from starting the process until its first paint line arrives.
"""

import os
import queue
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

MEMORY_LIMIT = 4 << 30   # address space of each launched program
LINE_TIMEOUT = 60.0      # generous: the machine is shared
VIEWER = '!formVestro'   # the viewer: any window but the main one


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))


def peak_rss_mb(pid):
    try:
        with open('/proc/%d/status' % pid) as status:
            for line in status:
                if line.startswith('VmHWM:'):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return float('nan')


class Program:
    """A launched program whose standard error lines are read as they come."""

    def __init__(self, argv, cwd, env):
        self.lines = queue.Queue()
        self.launched = time.monotonic()
        self.process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        preexec_fn=limit_memory)
        self.pid = self.process.pid
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stderr:
            self.lines.put((time.monotonic(), raw.decode('utf-8', 'replace').rstrip('\n')))
        self.lines.put((time.monotonic(), None))

    def wait_for(self, words, timeout=LINE_TIMEOUT):
        """The first line whose leading words are `words`: (arrival, fields).
        A word '!NAME' matches any word but NAME."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                arrival, line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                raise RuntimeError('no "%s" within %.0f s' % (' '.join(words), timeout))
            if line is None:
                raise RuntimeError('the program ended while waiting for "%s"' % ' '.join(words))
            fields = line.split()
            if len(fields) >= len(words) and all(
                    field != word[1:] if word.startswith('!') else field == word
                    for field, word in zip(fields, words)):
                return arrival, fields
            if not line.startswith(('input ', 'paint ')) and line.strip():
                log('  program:', line)

    def drain(self):
        while not self.lines.empty():
            self.lines.get_nowait()

    def end(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()


def xdotool(*args):
    return subprocess.run(('xdotool',) + args, check=True, stdout=subprocess.PIPE,
                          text=True).stdout.split()


def visible_windows(pid):
    try:
        return xdotool('search', '--onlyvisible', '--pid', str(pid))
    except subprocess.CalledProcessError:
        return []


def click(window, x, y):
    xdotool('mousemove', '--window', window, str(x), str(y), 'click', '1')


def click_to_paint(program, window, x, y, painted, timeout=LINE_TIMEOUT):
    """Clicks and returns the ms from the click's arrival in the program to the
    end of the first paint of the window class `painted` after it."""
    return click_to_paint_and_sharp(program, window, x, y, painted, timeout, sharp=False)[0]


def click_to_paint_and_sharp(program, window, x, y, painted, timeout=LINE_TIMEOUT, sharp=True):
    """Clicks and returns the ms from the click's arrival to the end of the
    first paint of the window after it (the step shown from the pixels held:
    how long the click kept the user interface's thread) and, with sharp, to
    the paint that shows the step's final pixels (a decode on the program's
    worker thread; the same paint when nothing was left to decode)."""
    program.drain()
    click(window, x, y)
    _, press = program.wait_for(('input', 'press'), timeout)
    _, paint = program.wait_for(('paint', painted), timeout)
    first = float(paint[2]) - float(press[2])
    if not sharp:
        return first, None
    _, done = program.wait_for(('sharp', painted), timeout)
    return first, float(done[2]) - float(press[2])


def find_colour(rgb):
    """Centre of the screen's pixels of one colour, as (x, y), or None."""
    shot = subprocess.run(['import', '-window', 'root', '-depth', '8', 'ppm:-'],
                          check=True, stdout=subprocess.PIPE).stdout
    header, rest = shot.split(b'\n', 1)
    size, rest = rest.split(b'\n', 1)
    _, pixels = rest.split(b'\n', 1)
    width, height = (int(v) for v in size.split())
    xs, ys = [], []
    for y in range(0, height, 2):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(0, width, 2):
            if all(abs(row[3 * x + c] - rgb[c]) <= 12 for c in range(3)):
                xs.append(x)
                ys.append(y)
    if len(xs) < 20:
        return None
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def window_origin(window):
    out = subprocess.run(['xdotool', 'getwindowgeometry', window], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    for line in out.splitlines():
        if 'Position:' in line:
            x, y = line.split('Position:')[1].split()[0].split(',')
            return int(x), int(y)
    raise RuntimeError('no position for window ' + window)


def zoom_steps(fitted_width, picture_width):
    """How many "+ Zoom" steps take the fitted picture to its largest zoom
    (width x 1.2, rounded half to even, until at least the picture's width)."""
    steps, width = 0, fitted_width
    while width < picture_width:
        width = round(width * 1.2)
        steps += 1
    return steps


class Bench:
    def __init__(self, build, work, rounds):
        self.build = build
        self.work = work
        self.rounds = rounds
        self.env = dict(os.environ, TESSALY_REPORT_PAINTS='1', HOME=work + '/home',
                        XDG_RUNTIME_DIR=work + '/run')
        self.env.pop('QT_QPA_PLATFORM', None)
        self.samples = {}
        self.thumbnail_offsets = {}

    def add(self, key, value):
        self.samples.setdefault(key, []).append(value)

    def program_dir(self, name):
        return self.build + '/bin' if name == 'bundled' else self.work + '/' + name

    # ---- launch to first paint ----------------------------------------------
    def launch_to_paint(self, argv, cwd, painted):
        program = Program(argv, cwd, self.env)
        try:
            arrival, _ = program.wait_for(('paint', painted))
            return (arrival - program.launched) * 1e3, peak_rss_mb(program.pid)
        finally:
            program.end()

    def start_program(self, content):
        program = Program([self.program_dir(content) + '/vestro'], self.work + '/home', self.env)
        program.wait_for(('paint', 'formVestro'))
        windows = visible_windows(program.pid)
        if not windows:
            raise RuntimeError('the main window is not on screen')
        return program, windows[0]

    # ---- the picture sessions ---------------------------------------------------
    def gallery(self):
        program, main = self.start_program('pictures')
        try:
            ms = click_to_paint(program, main, 45, 152, 'formVestro')
            return ms, peak_rss_mb(program.pid)
        finally:
            program.end()

    def picture(self, row_y, colour, picture_width):
        """Opens the only picture of the topic at row_y and zooms it to its
        largest size: the open's ms, every zoom step's ms, peak RSS."""
        program, main = self.start_program('pictures')
        try:
            click_to_paint(program, main, 45, row_y, 'formVestro')
            if colour not in self.thumbnail_offsets:
                found = None
                for _ in range(50):
                    found = find_colour(colour)
                    if found:
                        break
                    time.sleep(0.2)
                if not found:
                    raise RuntimeError('the thumbnail is not on screen')
                ox, oy = window_origin(main)
                self.thumbnail_offsets[colour] = (found[0] - ox, found[1] - oy)
            x, y = self.thumbnail_offsets[colour]
            open_ms = click_to_paint(program, main, x, y, VIEWER)
            viewer = [w for w in visible_windows(program.pid) if w != main]
            if not viewer:
                raise RuntimeError('the viewer is not on screen')
            steps, sharp = [], []
            # "+ Zoom" sits at 12, 90 in the left panel, under the 41-pixel
            # top. Each step is taken once the one before shows sharp.
            for _ in range(zoom_steps(480, picture_width)):
                first, final = click_to_paint_and_sharp(program, viewer[0], 30, 140, VIEWER, timeout=120)
                steps.append(first)
                sharp.append(final)
            return open_ms, steps, sharp, peak_rss_mb(program.pid)
        finally:
            program.end()

    def floor(self, argv):
        out = subprocess.run([self.build + '/bench/e2e/e2e_decode_floor'] + argv, check=True,
                             stdout=subprocess.PIPE, text=True, preexec_fn=limit_memory).stdout.split()
        return float(out[out.index('floor_ms') + 1]), int(out[out.index('peak_rss_kb') + 1]) / 1024.0

    def feh(self, files):
        out = subprocess.run([self.build + '/bench/e2e/e2e_first_paint', '--timeout', '60', '--',
                              'feh', '--thumbnails', '--thumb-width', '120', '--thumb-height', '90',
                              '--limit-width', '632'] + files,
                             check=True, stdout=subprocess.PIPE, text=True, env=self.env,
                             preexec_fn=limit_memory).stdout.split()
        return float(out[out.index('paint_ms') + 1]), int(out[out.index('peak_rss_kb') + 1]) / 1024.0

    def nsxiv(self, files):
        # Its thumbnail mode at its own thumbnail size, in a window the size
        # of the program's; its thumbnail cache is kept between rounds, as
        # it is between a person's uses.
        out = subprocess.run([self.build + '/bench/e2e/e2e_first_paint', '--timeout', '60', '--',
                              'nsxiv', '-t', '-g', '632x406'] + files,
                             check=True, stdout=subprocess.PIPE, text=True, env=self.env,
                             preexec_fn=limit_memory).stdout.split()
        return float(out[out.index('paint_ms') + 1]), int(out[out.index('peak_rss_kb') + 1]) / 1024.0

    def run(self):
        dados = self.work + '/pictures/dados/'
        thumbnails = sorted(dados + 'prev/' + f for f in os.listdir(dados + 'prev') if f.startswith('g'))
        gallery_list = self.work + '/gallery-files.txt'
        with open(gallery_list, 'w') as listing:
            for path in thumbnails:
                listing.write(path + '\n')
                listing.write(dados + 'img/' + os.path.basename(path)[:-4] + '.txt\n')
        minimal = [self.build + '/bench/e2e/e2e_minimal_window']
        parts = set(os.environ.get('TESSALY_E2E_PARTS', 'startup,gallery,pictures').split(','))
        for round_ in range(1, self.rounds + 1):
            log('round %d of %d' % (round_, self.rounds))
            if 'startup' in parts:
                self.startup_round(minimal)
            if 'gallery' in parts:
                self.gallery_round(thumbnails, gallery_list)
            if 'pictures' in parts:
                self.pictures_round(dados)
        self.report()

    def startup_round(self, minimal):
        # Start-up: the two yardsticks (an empty window, and one showing a
        # line of text, which loads the font system as the program must)
        # between every two program launches; each ratio is to the mean of
        # the yardstick's launches just before and just after.
        yardsticks = (('minimal', minimal), ('textwindow', minimal + ['--text']))

        def launch_yardsticks():
            times = {}
            for key, argv in yardsticks:
                ms, rss = self.launch_to_paint(argv, self.work + '/home', 'minimal')
                self.add(key + '_ms', ms)
                self.add(key + '_rss', rss)
                times[key] = ms
            return times

        before = launch_yardsticks()
        for content in ('bundled', 'topics10000', 'topics30000'):
            ms, rss = self.launch_to_paint([self.program_dir(content) + '/vestro'], self.work + '/home',
                                           'formVestro')
            after = launch_yardsticks()
            self.add('start_%s_ms' % content, ms)
            self.add('start_%s_rss' % content, rss)
            for key, _ in yardsticks:
                self.add('start_%s_vs_%s' % (content, key), ms / ((before[key] + after[key]) / 2))
            before = after

    def gallery_round(self, thumbnails, gallery_list):
        # Gallery: click to paint against feh's launch to paint, and the floor.
        ms, rss = self.gallery()
        feh_ms, feh_rss = self.feh(thumbnails)
        nsxiv_ms, nsxiv_rss = self.nsxiv(thumbnails) if shutil.which('nsxiv') else (None, None)
        floor_ms, _ = self.floor(['--list', gallery_list])
        self.add('gallery_ms', ms)
        self.add('gallery_rss', rss)
        self.add('feh_ms', feh_ms)
        self.add('feh_rss', feh_rss)
        self.add('gallery_floor_ms', floor_ms)
        self.add('gallery_vs_feh', ms / feh_ms)
        if nsxiv_ms is not None:
            self.add('nsxiv_ms', nsxiv_ms)
            self.add('nsxiv_rss', nsxiv_rss)
            self.add('gallery_vs_nsxiv', ms / nsxiv_ms)
            self.add('gallery_rss_vs_nsxiv', rss / nsxiv_rss)
        self.add('gallery_vs_floor', ms / floor_ms)

    def pictures_round(self, dados):
        # Pictures: open against the floor at the scale the fitted view
        # uses (1/8 for both in a 480x367 pane), warmed by the picture's
        # thumbnail as the program is by its gallery; zoom steps, peak RSS.
        for name, row_y, colour, width in (('p24', 165, (201, 31, 202), 6000),
                                           ('p108', 178, (31, 201, 202), 12000)):
            open_ms, steps, sharp, rss = self.picture(row_y, colour, width)
            log('  %s zoom steps, first paint / sharp paint in ms: %s' % (
                name, ' '.join('%.0f/%.0f' % pair for pair in zip(steps, sharp))))
            floor_ms, floor_rss = self.floor(['--scale', '1', '--warm', dados + 'prev/%s.jpg' % name,
                                              dados + 'img/%s.jpg' % name])
            self.add('%s_open_ms' % name, open_ms)
            self.add('%s_floor_ms' % name, floor_ms)
            self.add('%s_open_vs_floor' % name, open_ms / floor_ms)
            self.add('%s_zoom_max_ms' % name, max(steps))
            self.add('%s_zoom_median_ms' % name, statistics.median(steps))
            self.add('%s_zoom_over_goal' % name, sum(1 for s in steps if s > (30 if name == 'p24' else 50)))
            self.add('%s_zoom_steps' % name, len(steps))
            self.add('%s_sharp_max_ms' % name, max(sharp))
            self.add('%s_sharp_median_ms' % name, statistics.median(sharp))
            self.add('%s_rss' % name, rss)
            self.add('%s_floor_rss' % name, floor_rss)

    def report(self):
        def spread(key, unit=''):
            values = self.samples.get(key, [])
            if not values:
                return 'n/a'
            return '%.2f%s (%.2f-%.2f)' % (statistics.median(values), unit, min(values), max(values))

        rows = [
            ('Start-up, launch to first paint (ratios to two yardsticks, same round)', [
                ('minimal Qt window, empty', spread('minimal_ms', ' ms') + ', peak RSS ' + spread('minimal_rss', ' MB')),
                ('minimal Qt window, a line of text', spread('textwindow_ms', ' ms') + ', peak RSS '
                 + spread('textwindow_rss', ' MB')),
                ('bundled content', spread('start_bundled_ms', ' ms') + ', ratio ' + spread('start_bundled_vs_minimal', 'x')
                 + '  [goal <= 1.15x]; to the text window ' + spread('start_bundled_vs_textwindow', 'x')),
                ('10,000 topics', spread('start_topics10000_ms', ' ms') + ', ratio '
                 + spread('start_topics10000_vs_minimal', 'x') + '; to the text window '
                 + spread('start_topics10000_vs_textwindow', 'x')),
                ('30,000 topics', spread('start_topics30000_ms', ' ms') + ', ratio '
                 + spread('start_topics30000_vs_minimal', 'x') + '  [goal <= 1.3x]; to the text window '
                 + spread('start_topics30000_vs_textwindow', 'x')),
                ('peak RSS at first paint', 'bundled ' + spread('start_bundled_rss', ' MB') + '; 10,000 '
                 + spread('start_topics10000_rss', ' MB') + '; 30,000 ' + spread('start_topics30000_rss', ' MB')
                 + '  [goal at 30,000 <= 60 MB]'),
            ]),
            ('Gallery of 1,000 pictures, click to first paint', [
                ('program', spread('gallery_ms', ' ms') + ', peak RSS ' + spread('gallery_rss', ' MB')),
                ('feh --thumbnails, launch to paint', spread('feh_ms', ' ms') + ', peak RSS ' + spread('feh_rss', ' MB')),
                ('read + decode floor (fresh process)', spread('gallery_floor_ms', ' ms')),
                ('nsxiv -t, launch to paint', spread('nsxiv_ms', ' ms') + ', peak RSS ' + spread('nsxiv_rss', ' MB')),
                ('ratio to nsxiv', spread('gallery_vs_nsxiv', 'x') + '  [goal <= 1.0x]; peak RSS '
                 + spread('gallery_rss_vs_nsxiv', 'x') + '  [goal <= 2x]'),
                ('ratio to feh', spread('gallery_vs_feh', 'x')),
                ('ratio to floor', spread('gallery_vs_floor', 'x')),
            ]),
        ]
        for name, label, goal_ms, goal_rss in (('p24', '6000x4000 (24 MP)', 30, 110),
                                               ('p108', '12000x9000 (108 MP)', 50, 200)):
            rows.append(('Picture %s: click on thumbnail to viewer paint; "+ Zoom" steps, click to the first '
                         'paint after it (the step shown from the pixels held) and to the paint of the sharp '
                         'decode' % label, [
                ('open', spread('%s_open_ms' % name, ' ms') + '; decode floor at 1/8 '
                 + spread('%s_floor_ms' % name, ' ms')),
                ('open / floor', spread('%s_open_vs_floor' % name, 'x') + '  [goal <= 1.3x]'),
                ('zoom steps per round', spread('%s_zoom_steps' % name)),
                ('slowest step per round', spread('%s_zoom_max_ms' % name, ' ms') + '  [goal <= %d ms]' % goal_ms),
                ('median step per round', spread('%s_zoom_median_ms' % name, ' ms')),
                ('steps over the goal per round', spread('%s_zoom_over_goal' % name)),
                ('sharp pixels shown, slowest step', spread('%s_sharp_max_ms' % name, ' ms')),
                ('sharp pixels shown, median step', spread('%s_sharp_median_ms' % name, ' ms')),
                ('peak RSS after largest zoom', spread('%s_rss' % name, ' MB') + '  [goal <= %d MB]' % goal_rss
                 + '; floor process ' + spread('%s_floor_rss' % name, ' MB')),
            ]))
        print('End-to-end figures: median (min-max) over %d interleaved rounds' % self.rounds)
        for title, lines in rows:
            print('\n' + title)
            for label, text in lines:
                print('  %-38s %s' % (label, text))


def main():
    build, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    Bench(build, work, rounds).run()


if __name__ == '__main__':
    main()
