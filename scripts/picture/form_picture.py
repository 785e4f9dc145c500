"""Draws the picture of CV01's form: CV01 started on a private Xvfb, its
window read back as the server shows it (tests/e2e/window_pixels, XGetImage)
and written as an 8-bit RGB PNG.

    form_picture.py --cv01 BUILD/demo/CV01 --window-pixels BUILD/tests/e2e/window_pixels
                    [--compare COMMITTED.png] OUTPUT.png

scripts/make-form-picture.sh runs it on the build folder's programs. With
--compare it then exits with status 1, saying so, when OUTPUT.png differs
from COMMITTED.png (the test picture.form: the committed picture is still
what the form looks like).
"""
import argparse
import os
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from xserver import XServer, wait_until, window_picture  # noqa: E402

FORM_TITLE = "Form1"


def write_png(path, width, height, rgb):
    """RGB bytes, top row first, as a PNG: one IDAT, no filter."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    stride = width * 3
    raw = b"".join(b"\0" + rgb[row * stride:(row + 1) * stride] for row in range(height))
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                   + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cv01", required=True)
    parser.add_argument("--window-pixels", required=True)
    parser.add_argument("--compare")
    parser.add_argument("output")
    options = parser.parse_args()
    with XServer() as x:
        form = subprocess.Popen([options.cv01], env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = x.find_window(FORM_TITLE, timeout=60)
            if window is None:
                raise SystemExit("form_picture: CV01's form did not appear")
            looks = []

            def painted():
                """The form is painted (not mostly black, as before it is
                drawn) and looks the same twice in a row."""
                looks.append(window_picture(window, x.display))
                return (looks[-1] is not None and looks[-1].count(0) <= len(looks[-1]) // 2 and len(looks) > 1
                        and looks[-2] == looks[-1])

            wait_until(painted, 30, "CV01's form painted", interval=0.1)
            grab = subprocess.run([options.window_pixels, window], env=x.env, capture_output=True, timeout=60)
            if grab.returncode != 0:
                raise SystemExit(f"form_picture: window_pixels failed: {grab.stderr.decode()}")
            width, height = (int(v) for v in grab.stderr.decode().split()[0].split("x"))
            write_png(options.output, width, height, grab.stdout[:width * height * 3])
        finally:
            form.kill()
            form.wait()
    print(f"form_picture: {options.output} ({width}x{height})")
    if options.compare:
        with open(options.compare, "rb") as committed, open(options.output, "rb") as made:
            if committed.read() != made.read():
                print(f"form_picture: {options.compare} is not what the form looks like now ({options.output}); "
                      "scripts/make-form-picture.sh makes it again", file=sys.stderr)
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
