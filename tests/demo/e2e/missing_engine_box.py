#!/usr/bin/env python3
"""CV01 without an engine library to load, in an X server of its own (Xvfb): a
click on "Begin Simulation!!" shows one message box that names the library
and the folders where it was looked for, standard error carries the same
line, and once the box is closed the form is idle again.

Exits 77 (skipped) when Xvfb or xdotool is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from xserver import XServer  # noqa: E402

BUTTON_CENTRE = (96 + 97 // 2, 120 + 33 // 2)
SKIP = 77


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    options = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return SKIP

    scratch = tempfile.mkdtemp(prefix="cv01-no-engine-")
    program = None
    try:
        # A copy of CV01 whose run path leads to no library.
        os.makedirs(os.path.join(scratch, "bin"))
        copy = os.path.join(scratch, "bin", "CV01")
        shutil.copy2(options.program, copy)
        with XServer() as server:
            env = dict(server.env)
            env.pop("LD_LIBRARY_PATH", None)
            errors_path = os.path.join(scratch, "stderr")
            with open(errors_path, "w") as errors:
                program = subprocess.Popen([copy], env=env, stdout=subprocess.DEVNULL, stderr=errors, cwd=scratch)
            form = server.find_window("Form1", timeout=20)
            assert form, "the form did not appear"
            click = ("mousemove", "--window", form, str(BUTTON_CENTRE[0]), str(BUTTON_CENTRE[1]), "click", "1")
            server.run("xdotool", *click)
            box = server.find_window("CV01", timeout=20)
            assert box, "no message box appeared"
            boxes = server.run("xdotool", "search", "--onlyvisible", "--name", "^CV01$").stdout.split()
            assert len(boxes) == 1, f"one box, not {boxes}"
            with open(errors_path) as errors:
                lines = [line for line in errors.read().splitlines() if line.startswith("CV01: ")]
            assert len(lines) == 1, lines
            line = lines[0]
            for part in ("cannot call InitCorvaneEngine from libCorvaneEngine.so", f"looked in {scratch}/bin, ",
                         "set LD_LIBRARY_PATH to the folder that holds libCorvaneEngine.so", "; the run ends"):
                assert part in line, f"{part!r} not in {line!r}"
            print("box shown:", line)

            # Closing the box ends the run; the form is idle, and a second
            # press shows the box again. The form hides the box and enables
            # its button again in the handling of the same key, before it
            # reads another event: a click made once the box is gone finds
            # the form idle.
            server.run("xdotool", "windowactivate", "--sync", box)
            server.run("xdotool", "key", "--window", box, "Return")
            assert server.gone(box), "the box did not close"
            assert program.poll() is None, "CV01 ended with the run"
            server.run("xdotool", *click)
            assert server.find_window("CV01", timeout=20), "no second box appeared"
            print("second press: box shown again")
        return 0
    except AssertionError as failure:
        print("FAILED:", failure)
        return 1
    finally:
        if program is not None:
            program.kill()
            program.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
