"""The frame that cvReadFrame reads and cvSaveFrame writes is exactly what
the engine's window shows (the window's pixels read back from the X
server), and exactly the frame drawn headless."""
import os
import subprocess
import sys
import tempfile

from checks import check, finish
from xserver import XServer

DRIVER, WINDOW_PIXELS = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "picture"))
from png_reader import read_png  # noqa: E402

WIDTH, HEIGHT = 640, 480


def run_driver(env, folder, name, on_shown=None):
    """Runs the driver; (raw frame, PNG pixels as bytes, what on_shown gave)."""
    raw, png = os.path.join(folder, name + ".rgb"), os.path.join(folder, name + ".png")
    driver = subprocess.Popen([DRIVER, raw, png], env=dict(env, CORVANE_DIALOG_ANSWER="no"),
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    shown = None
    try:
        for line in driver.stderr:
            if line.startswith("shown "):
                shown = on_shown(driver.pid) if on_shown else True
                break
        driver.stdin.close()
        err = driver.stderr.read()
        driver.wait(timeout=60)
    finally:
        if driver.poll() is None:
            driver.kill()
            driver.wait()
    check(driver.returncode == 0 and shown is not None, f"{name}: the driver drew and read its frame", err[-800:])
    if driver.returncode != 0 or not os.path.exists(png):
        return None, None, shown
    with open(raw, "rb") as f:
        frame = f.read()
    width, height, rows = read_png(png)
    check((width, height) == (WIDTH, HEIGHT), f"{name}: the PNG is {WIDTH}x{HEIGHT}", f"{width}x{height}")
    return frame, bytes(v for row in rows for pixel in row for v in pixel), shown


def main():
    folder = tempfile.mkdtemp(prefix="corvane-capture-")
    with XServer() as x:
        def window_pixels(pid):
            window = x.window_of(pid)
            if window is None:
                return b""
            run = subprocess.run([WINDOW_PIXELS, window], env=x.env, capture_output=True, timeout=30)
            return run.stdout if run.returncode == 0 else b""

        windowed, windowed_png, shown = run_driver(x.env, folder, "window", window_pixels)
    headless_env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    headless, headless_png, _ = run_driver(headless_env, folder, "headless")

    check(windowed is not None and len(windowed) == WIDTH * HEIGHT * 3, "the frame read has 640x480 RGB pixels")
    check(bool(shown) and len(shown) == WIDTH * HEIGHT * 3, "the window's pixels are read back from the X server",
          f"{len(shown or b'')} bytes")
    if windowed and shown:
        differing = sum(1 for i in range(0, len(shown), 3) if shown[i:i + 3] != windowed[i:i + 3])
        check(differing == 0, "the frame read equals the pixels the window shows", f"{differing} pixels differ")
    check(windowed is not None and windowed == windowed_png, "the PNG saved holds the frame read")
    check(headless is not None and headless == headless_png, "headless: the PNG saved holds the frame read")
    if windowed and headless:
        # The window's GL context on Xvfb gets a 32-bit depth buffer, the
        # offscreen one the 16 bits asked for; where a shadow and a surface
        # lie within 16-bit depth precision of each other, a few pixels on
        # the objects' edges come out the other way. Everything else is the
        # same to the bit.
        differing = sum(1 for i in range(0, len(headless), 3) if headless[i:i + 3] != windowed[i:i + 3])
        check(differing <= WIDTH * HEIGHT // 2000, "the headless frame equals the window's (but for at most 0.05% "
              "of pixels, where depth precision decides)", f"{differing} pixels differ")
    # Not a blank frame: sky, ground and yellow objects are all there.
    if windowed:
        colours = {windowed[i:i + 3] for i in range(0, len(windowed), 3)}
        yellow = sum(1 for c in colours if c[0] > 100 and c[1] > 100 and c[2] < 30)
        check(len(colours) > 50 and yellow > 10, "the frame shows the lit scene", f"{len(colours)} colours")
    finish("frame_capture")


if __name__ == "__main__":
    main()
