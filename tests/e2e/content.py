"""Content files for the end-to-end checks (tests/e2e/*.sh): flat-coloured
JPEG pictures made with cjpeg, and text files written as the content is,
Windows-1252 with CR LF after every line."""

import os
import subprocess
import tempfile


def jpeg(path, w, h, rgb, quality=95):
    """A w x h picture of one colour."""
    with tempfile.NamedTemporaryFile(suffix='.ppm', delete=False) as ppm:
        ppm.write(b'P6\n%d %d\n255\n' % (w, h))
        ppm.write(bytes(rgb) * (w * h))
    try:
        subprocess.check_call(['cjpeg', '-quality', str(quality), '-outfile', path, ppm.name])
    finally:
        os.unlink(ppm.name)


def lines(path, items):
    with open(path, 'wb') as f:
        f.write(''.join(line + '\r\n' for line in items).encode('cp1252'))
