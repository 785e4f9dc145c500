#!/usr/bin/env python3
"""CV01's form under its own Xvfb with the real engine (found through
LD_LIBRARY_PATH): one click starts a run; clicks on the disabled button and
Space and Return on the form during the run start nothing (the engine is
asked its start-up question once, its window stays the same, and it is
never asked to open a second one) while the run goes on; closing the form
then ends the run and the program. Never a crash or a hang. Exits 77
(skipped) when Xvfb or xdotool is missing."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from xserver import XServer, wait_for_frames, wait_until  # noqa: E402

BUTTON_CENTRE = (96 + 97 // 2, 120 + 33 // 2)
SKIP = 77


QUESTION = "Start FullScreen?: Would You Like To Run In Fullscreen Mode?"
ENGINE_TITLE = "CorvaneEngine beta by Velisar"


def wait_for(what, condition, timeout):
    return wait_until(condition, timeout, what, interval=0.1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--engine-dir", required=True)
    parser.add_argument("--probe", required=True)
    options = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xdpyinfo"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return SKIP

    scratch = tempfile.mkdtemp(prefix="cv01-press-")
    errors_path = os.path.join(scratch, "stderr")
    program = None
    try:
        with XServer() as x, open(errors_path, "w") as errors:
            env = dict(x.env, LD_LIBRARY_PATH=options.engine_dir, CORVANE_DIALOG_ANSWER="no")
            program = subprocess.Popen([options.program], env=env, stdout=subprocess.DEVNULL, stderr=errors)
            form = wait_for("the form", lambda: x.find_window("Form1", timeout=1), 30)

            def click():
                x.run("xdotool", "mousemove", "--window", form, str(BUTTON_CENTRE[0]), str(BUTTON_CENTRE[1]),
                      "click", "1")

            def said():
                with open(errors_path) as f:
                    return f.read()

            click()
            engine = wait_for("the engine's window", lambda: x.find_window(ENGINE_TITLE, timeout=1), 30)
            for press in range(3):
                click()
                x.run("xdotool", "windowfocus", "--sync", form)
                x.run("xdotool", "key", "--window", form, "space")
                x.run("xdotool", "key", "--window", form, "Return")
                # The form handles its events in the run's frames, after
                # each cvRender: once a whole frame has passed, this round's
                # presses have been handled, and the next comes in another.
                wait_for_frames(engine, 30, f"the run after the presses of round {press + 1}",
                                display=x.display, process=program)
            assert program.poll() is None, f"CV01 ended during the run ({program.returncode}): {said()[-600:]}"
            assert said().count(QUESTION) == 1, f"presses during the run started another run:\n{said()[-600:]}"
            assert "Failed To Register The Window Class." not in said(), "a second window was asked for"
            assert x.find_window(ENGINE_TITLE, timeout=1) == engine, "the engine's window changed"
            print("one run going on; the presses during it started nothing")

            x.run(options.probe, "close", form)
            try:
                status = program.wait(timeout=30)
            except subprocess.TimeoutExpired:
                raise AssertionError("CV01 did not end after its form was closed")
            assert status == 0, f"CV01 ended with status {status}: {said()[-600:]}"
            assert said().count(QUESTION) == 1, "another run started"
            print("closing the form ended the run and the program")
        return 0
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
