#!/usr/bin/env python3
"""One whole CV01.exe session under Wine, driven from outside with xdotool,
on the X server named by DISPLAY:

form "Form1" -> click on "Begin Simulation!!" -> the fullscreen question
(answered Yes from CORVANE_DIALOG_ANSWER; Xvfb refuses the 640x480 mode, so
the fallback question follows and is answered Yes as well) -> the render
window "CorvaneEngine beta by Velisar" -> F1 held -> "... T" -> Escape held
-> the render window is gone and the form is idle -> Alt+F4 on the form ->
the program ends with exit code 0, having written the engine's traces to
standard output and the two questions to standard error.

Usage: cv01_session.py --bin FOLDER --wine WINE_LOADER
Exits 0 when every step held; prints the step that failed otherwise.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
from xserver import TimedOut, wait_for_frames, wait_until  # noqa: E402

TITLE = "CorvaneEngine beta by Velisar"


class SessionFailed(Exception):
    pass


def xdotool(*arguments, check=True):
    result = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=30)
    if check and result.returncode != 0:
        raise SessionFailed(f"xdotool {' '.join(arguments)}: {result.stderr.strip()}")
    return result.stdout.strip()


def windows_named(pattern):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], capture_output=True,
                            text=True, timeout=30)
    return [w for w in result.stdout.split() if w]


def wait_for(what, condition, timeout, program):
    try:
        return wait_until(condition, timeout, what, interval=0.2, process=program)
    except TimedOut as failure:
        raise SessionFailed(str(failure)) from None


def drawing(window, what, program):
    """Waits until the program draws frames in `window`: the engine reads
    the keys in its frames, so a key pressed before them would be lost."""
    try:
        wait_for_frames(window, 60, what, process=program)
    except TimedOut as failure:
        raise SessionFailed(str(failure)) from None


def hold_key(window, key, seconds=0.5):
    xdotool("windowfocus", "--sync", window, check=False)
    # Real key events (XTEST) to the focused window: Wine drops synthetic ones.
    xdotool("keydown", key)
    # Not a wait: a press as long as a person's, shorter than the X server's
    # delay before it repeats the key (a repeated F1 would toggle again).
    time.sleep(seconds)
    xdotool("keyup", key)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--wine", required=True)
    options = parser.parse_args()

    env = dict(os.environ, CORVANE_DIALOG_ANSWER="yes")
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        program = subprocess.Popen([options.wine, "CV01.exe"], cwd=options.bin, env=env, stdout=out, stderr=err)
        step = "start"
        try:
            step = "the form"
            form = wait_for("the window Form1", lambda: windows_named("^Form1$"), 60, program)[0]

            step = "the click"
            # The button lies at (96, 120), 97 x 33, in the client area; the
            # client area's place in the X window is read from Wine's frame.
            xdotool("windowactivate", "--sync", form, check=False)
            xdotool("windowfocus", "--sync", form, check=False)
            geometry = dict(line.split("=", 1) for line in
                            xdotool("getwindowgeometry", "--shell", form).splitlines() if "=" in line)
            width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
            left = (width - 312) // 2 if width > 312 else 0
            top = height - 206 - left if height > 206 else 0
            xdotool("mousemove", "--window", form, str(left + 96 + 48), str(top + 120 + 16))
            xdotool("click", "1")

            step = "the render window"
            try:
                render = wait_for(f"the window {TITLE}", lambda: windows_named(f"^{TITLE}$"), 15, program)[0]
            except SessionFailed:
                # The click missed (a frame of another size): the button has
                # the keyboard focus, so the space bar presses it.
                print("cv01_session: the click opened no render window; pressing the button with the space bar")
                xdotool("windowfocus", "--sync", form, check=False)
                xdotool("key", "space")
                render = wait_for(f"the window {TITLE}", lambda: windows_named(f"^{TITLE}$"), 45, program)[0]
            drawing(render, "the run in its window", program)

            step = "F1"
            hold_key(render, "F1")
            toggled = wait_for(f"the window {TITLE} T", lambda: windows_named(f"^{TITLE} T$"), 60, program)[0]
            drawing(toggled, "the run in its new window", program)

            step = "Escape"
            hold_key(toggled, "Escape")
            wait_for("the render window to close", lambda: not windows_named(f"^{TITLE}"), 60, program)
            if program.poll() is not None:
                raise SessionFailed(f"CV01.exe ended (exit {program.returncode}) with the run")
            if not windows_named("^Form1$"):
                raise SessionFailed("the form is gone after the run")

            step = "Alt+F4"
            xdotool("windowactivate", "--sync", form, check=False)
            xdotool("windowfocus", "--sync", form, check=False)
            xdotool("key", "alt+F4")
            try:
                program.wait(timeout=30)
            except subprocess.TimeoutExpired:
                raise SessionFailed("CV01.exe did not end after Alt+F4")

            step = "the outcome"
            out.seek(0)
            err.seek(0)
            stdout, stderr = out.read(), err.read()
            faults = []
            if program.returncode != 0:
                faults.append(f"exit code {program.returncode}, not 0")
            for text in ("init engine...ok\n", "CreateObject Type0x0.100000y0.100000z10.250000", "fps "):
                if text not in stdout:
                    faults.append(f"standard output lacks {text!r}")
            for text in ("Start FullScreen?: Would You Like To Run In Fullscreen Mode?",
                         "Ostrik GL: The Requested Fullscreen Mode Is Not Supported By\nYour Video Card."):
                if text not in stderr:
                    faults.append(f"standard error lacks {text!r}")
            if faults:
                raise SessionFailed("; ".join(faults))
            print(f"cv01_session: passed ({stdout.count('fps ')} fps lines)")
            return 0
        except SessionFailed as failure:
            out.seek(0)
            err.seek(0)
            print(f"cv01_session: FAILED at {step}: {failure}")
            print("--- standard output (last 800 characters)\n" + out.read()[-800:])
            print("--- standard error\n" + err.read()[-2000:])
            return 1
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()


if __name__ == "__main__":
    sys.exit(main())
