#!/usr/bin/env python3
"""End-to-end figures of topic texts on a real X display, run by
bench/bench-hostile-texts.sh (which starts the display and makes the
content).

Each hostile text of tests/hostiletexts.cpp is the first topic of a content
folder of its own. The program is started on it, its topic clicked, and
from the click until the first paint after it (and the program's CPU has
settled) the program's CPU time is taken; with its peak resident memory.
A program that has not painted after the time allowed is stopped and counted
as no answer. Given a second build, the same is done with it, case by case.

Then the bundled content's texts, paired: each text topic is put first in
the bundled topic list and clicked, with this build and the other by turns,
fresh process against fresh process; click to paint and CPU, median over the
rounds, and their ratio within each round.

The program reports its paints itself (TESSALY_REPORT_PAINTS=1): "input
press T" when a click arrives and "paint WINDOW T" after a window's first
paint following it.
"""

import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402

CLICK_FIRST_TOPIC = (45, 152)   # the first row of the tree, in the main window
CPU_TARGET_S = 1.5
MEMORY_TARGET_MB = 300.0


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def settled_cpu(pid, quiet=0.3, most=10.0):
    """The process's CPU time once it has used none for `quiet` seconds."""
    deadline = time.monotonic() + most
    last = cpu_seconds(pid)
    while time.monotonic() < deadline:
        time.sleep(quiet)
        now = cpu_seconds(pid)
        if now == last:
            return now
        last = now
    return last


class Session:
    def __init__(self, work, env):
        self.work = work
        self.env = env

    def place(self, name, vestro, dados):
        """A folder holding the program and, beside it, the content."""
        folder = os.path.join(self.work, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        shutil.copy(vestro, os.path.join(folder, 'vestro'))
        os.symlink(dados, os.path.join(folder, 'dados'))
        return folder

    def click_first_topic(self, folder, timeout):
        """(click to paint in ms, CPU seconds after the click, peak MB), or
        (None, CPU, peak) when nothing was painted within the timeout."""
        program = driver.Program([os.path.join(folder, 'vestro')], os.path.join(self.work, 'home'), self.env)
        try:
            program.wait_for(('paint', 'formVestro'))
            windows = driver.visible_windows(program.pid)
            if not windows:
                raise RuntimeError('the main window is not on screen')
            time.sleep(0.2)
            before = settled_cpu(program.pid, quiet=0.2)
            program.drain()
            driver.click(windows[0], *CLICK_FIRST_TOPIC)
            try:
                _, press = program.wait_for(('input', 'press'), timeout)
                # The text's own window, or the error box of a refused one.
                _, paint = program.wait_for(('paint',), timeout)
                ms = float(paint[2]) - float(press[2])
                cpu = settled_cpu(program.pid) - before
            except RuntimeError:
                ms = None
                cpu = cpu_seconds(program.pid) - before
            return ms, cpu, driver.peak_rss_mb(program.pid)
        finally:
            program.end()


def hostile(session, builds, content, timeout):
    print('Hostile texts: a click on the topic, CPU of the program from the click to its settled first paint, '
          'peak RSS (target: %.1f s, %.0f MB)' % (CPU_TARGET_S, MEMORY_TARGET_MB))
    header = '%-40s' % 'text'
    for label, _ in builds:
        header += ' %26s' % (label + ': ms / cpu_s / MB')
    print(header)
    failures = 0
    for name in sorted(os.listdir(content)):
        row = '%-40s' % name
        for index, (label, vestro) in enumerate(builds):
            folder = session.place('%s-%d' % (name, index), vestro, os.path.join(content, name, 'dados'))
            ms, cpu, peak = session.click_first_topic(folder, timeout)
            if ms is None:
                row += ' %26s' % ('no answer in %.0f s, %.0f MB' % (timeout, peak))
            else:
                row += ' %26s' % ('%.0f / %.2f / %.0f' % (ms, cpu, peak))
            if index == 0 and (ms is None or cpu > CPU_TARGET_S or peak > MEMORY_TARGET_MB):
                failures += 1
        print(row, flush=True)
    print('%d of the texts above passed a target with %s' % (failures, builds[0][0]))
    return failures


def bundled(session, builds, dados, rounds, timeout):
    """Each bundled text topic first in the list, clicked; both builds by turns."""
    with open(os.path.join(dados, 'topicos.txt'), 'rb') as f:
        lines = f.read().split(b'\r\n')
    with open(os.path.join(dados, 'textos.txt'), 'rb') as f:
        texts = f.read()
    topics = [line for line in lines if line and not line.startswith(b';')]
    chosen = [t for t in topics if b'[' + t.lstrip(b'*') + b']' in texts and not t.startswith(b'*')]
    samples = {}
    for topic in chosen:
        folder = os.path.join(session.work, 'bundled', topic.decode('cp1252'))
        os.makedirs(folder, exist_ok=True)
        for entry in os.listdir(dados):
            if entry.lower() != 'topicos.txt' and not os.path.exists(os.path.join(folder, entry)):
                os.symlink(os.path.join(dados, entry), os.path.join(folder, entry))
        with open(os.path.join(folder, 'topicos.txt'), 'wb') as f:
            f.write(b'\r\n'.join([topic] + [t for t in topics if t != topic]) + b'\r\n')
        for _ in range(rounds):
            for index, (label, vestro) in enumerate(builds):
                place = session.place('bundled-%d' % index, vestro, folder)
                ms, cpu, peak = session.click_first_topic(place, timeout)
                samples.setdefault((topic, index), []).append((ms, cpu))
    print()
    print('Bundled texts, click to paint (ms) and CPU after the click (s), median of %d rounds%s' %
          (rounds, '; ratio %s / %s within each round' % (builds[0][0], builds[1][0]) if len(builds) > 1 else ''))
    total = {}
    for topic in chosen:
        row = '%-28s' % topic.decode('cp1252')
        for index, (label, _) in enumerate(builds):
            ms = statistics.median(s[0] for s in samples[(topic, index)])
            cpu = statistics.median(s[1] for s in samples[(topic, index)])
            total.setdefault(index, []).append(ms)
            row += '  %s %6.1f ms %5.2f s' % (label, ms, cpu)
        if len(builds) > 1:
            ratios = [a[0] / b[0] for a, b in zip(samples[(topic, 0)], samples[(topic, 1)]) if b[0]]
            row += '  ratio %.2f (%.2f-%.2f)' % (statistics.median(ratios), min(ratios), max(ratios))
        print(row, flush=True)


def main():
    build, base, content, dados, rounds, timeout = sys.argv[1:7]
    work = os.environ['TESSALY_BENCH_WORK']
    os.makedirs(os.path.join(work, 'home'), exist_ok=True)
    env = dict(os.environ, TESSALY_REPORT_PAINTS='1', HOME=os.path.join(work, 'home'),
               XDG_RUNTIME_DIR=os.path.join(work, 'run'))
    env.pop('QT_QPA_PLATFORM', None)
    session = Session(work, env)
    builds = [('this build', os.path.join(build, 'bin', 'vestro'))]
    if base:
        builds.append(('other build', os.path.join(base, 'bin', 'vestro')))
    parts = os.environ.get('TESSALY_BENCH_PARTS', 'hostile,bundled').split(',')
    failures = 0
    if 'hostile' in parts:
        failures = hostile(session, builds, content, float(timeout))
    if 'bundled' in parts:
        bundled(session, builds, dados, int(rounds), float(timeout))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
