"""A held key is acted on at a low frame rate. The driver's frames take a
quarter of a second each (4 fps: a big pile, software GL, an emulated or a
slow machine) while the X server repeats a held key every 30 ms after 150 ms
(a typing rate set fast so that the repeats outrun the frames from the first
frame after the press on): F1 held opens the window again in the other mode
("... T" in its title), Escape held ends the run, each within a few frames
and while the key is still down (every question answered Yes: on Xvfb the
fullscreen mode falls back to a window). cvRender reads the key table only in a
frame that finds no message waiting; a key's repeats, one message each (and
one more each for the character that Escape's repeats are translated to on
Windows), arrive faster than frames pass and would keep the queue from
emptying as long as the key is held.

Usage: held_key_test.py DRIVER [--wine LOADER]
  --wine  DRIVER is the Windows build's, started by LOADER (Wine) in the
          driver's folder, with WINEPREFIX and the rest from the environment.
"""
import argparse
import os
import subprocess
import time

from checks import check, finish
from xserver import Lines, XServer, poll

FRAME_MS = 250
# The key's repeats: the delay after the press and the interval (ms).
REPEAT_DELAY_MS, REPEAT_INTERVAL_MS = 150, 30
TITLE = "CorvaneEngine beta by Velisar"
# How long the key stays down at most: 20 frames; the outcome is expected
# within it, while the key is down (F1's new window takes a second or two of
# its own under Wine).
HOLD_SECONDS = 20 * FRAME_MS / 1000
# Seconds for the driver's start and first frame (Wine's first start in a
# prefix, 32-bit Wine under emulation: many seconds).
START_SECONDS = 120


def xdotool(x, *arguments):
    return subprocess.run(["xdotool", *arguments], env=x.env, capture_output=True, text=True, timeout=60)


def visible_window(x, title):
    found = xdotool(x, "search", "--onlyvisible", "--name", "^" + title + "$").stdout.split()
    return found[0] if found else None


class Driver:
    """The driver running on the test's server; its lines are collected."""

    def __init__(self, x, command, cwd):
        env = dict(x.env, CORVANE_DIALOG_ANSWER="yes")
        self.process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.lines = Lines(self.process.stdout)

    def said(self, start):
        return any(line.startswith(start) for line in self.lines.all())

    def last_lines(self):
        return "\n".join(self.lines.all()[-5:])

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.lines.join()


def hold(x, driver, key, outcome):
    """Presses KEY in the engine's window and keeps it down until OUTCOME
    holds or HOLD_SECONDS have passed; the seconds it took, or None."""
    window = visible_window(x, TITLE)
    xdotool(x, "windowfocus", "--sync", window)
    # Real key events (XTEST): Wine drops synthetic ones.
    xdotool(x, "keydown", key)
    pressed = time.monotonic()
    try:
        if poll(outcome, HOLD_SECONDS):
            return time.monotonic() - pressed
        return None
    finally:
        xdotool(x, "keyup", key)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("driver")
    parser.add_argument("--wine")
    options = parser.parse_args()
    folder = os.path.dirname(os.path.abspath(options.driver))
    name = os.path.basename(options.driver)
    wine = os.path.abspath(options.wine) if options.wine and os.sep in options.wine else options.wine
    command = ([wine, name] if wine else [os.path.abspath(options.driver)]) + [str(FRAME_MS), "2000"]

    repeat = ["-ardelay", str(REPEAT_DELAY_MS), "-arinterval", str(REPEAT_INTERVAL_MS)]
    # key, what it does while held, the check's words.
    cases = [
        ("F1", lambda x, d: visible_window(x, TITLE + " T") is not None, "F1 held opens the window in the other mode"),
        ("Escape", lambda x, d: d.said("driver: shut down"), "Escape held ends the run"),
    ]
    with XServer(arguments=repeat) as x:
        for key, outcome, words in cases:
            driver = Driver(x, command, folder)
            try:
                started = poll(lambda: driver.said("driver: frame 1") and visible_window(x, TITLE), START_SECONDS)
                check(started, f"{key}: the driver shows its window", driver.last_lines())
                if not started:
                    continue
                took = hold(x, driver, key, lambda: outcome(x, driver))
                check(took is not None, f"{words} within {HOLD_SECONDS:.0f} s ({FRAME_MS} ms a frame)",
                      "the key was not acted on while held; the driver's last lines:\n" + driver.last_lines())
                if took is not None:
                    print(f"     {key} acted on {took:.2f} s after the press", flush=True)
            finally:
                driver.end()
    finish("held_key")


if __name__ == "__main__":
    main()
