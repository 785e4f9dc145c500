#!/usr/bin/env python3
"""CV01 end to end with the real engine, in an X server of its own (Xvfb).

A click on "Begin Simulation!!" starts a run: the engine's window appears and
draws the scene, the form keeps repainting with its button disabled, and a
click on the disabled button starts nothing. Escape in the engine's window
ends the run: the window goes, the form is idle again, and a second click
starts a new run. Closing the form during that run ends the run and the
program.

The engine's fullscreen question is answered "no" through
CORVANE_DIALOG_ANSWER, so that no message box waits for a user. Exits 77
(skipped) when Xvfb, xdotool or the engine library is missing.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from xserver import TimedOut, XServer, wait_for_frames, wait_until  # noqa: E402

FORM_TITLE = "^Form1$"
ENGINE_TITLE = "^CorvaneEngine beta by Velisar$"
BUTTON_CENTRE = (96 + 97 // 2, 120 + 33 // 2)
SKIP = 77


class Failure(Exception):
    pass


def run(args, env, timeout=20, check=True):
    result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=timeout)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def find_windows(title, env):
    out = run(["xdotool", "search", "--onlyvisible", "--name", title], env, check=False)
    return [line for line in out.split() if line]


def wait_for(description, condition, timeout):
    return wait_until(condition, timeout, description, interval=0.1)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, size, maximum, pixels = data.split(b"\n", 3)
    if magic != b"P6" or maximum != b"255":
        raise Failure(f"unexpected image format in {path}")
    width, height = (int(v) for v in size.split())
    return width, height, pixels


def grab(probe, window, env, path):
    run([probe, "ppm", window, path], env)
    return read_ppm(path)


def scene_shares(pixels):
    """Shares of the background blue, the teal ground and yellow objects."""
    count = len(pixels) // 3
    blue = teal = yellow = 0
    for i in range(0, len(pixels), 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if b > 40 and r < 20 and g < 20:
            blue += 1
        elif g > r + 15 and b > r + 15 and abs(g - b) < 20:
            teal += 1
        elif r > 80 and g > 80 and b < 40 and abs(r - g) < 40:
            yellow += 1
    return blue / count, teal / count, yellow / count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--probe", required=True)
    options = parser.parse_args()

    for tool in ("Xvfb", "xdotool", "xdpyinfo"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return SKIP
    if not os.path.exists(options.engine):
        print(f"skipped: the engine library {options.engine} is not built")
        return SKIP

    scratch = tempfile.mkdtemp(prefix="cv01-e2e-")
    server = program = None
    try:
        server = XServer()
        env = dict(server.env)
        env.pop("LD_LIBRARY_PATH", None)  # CV01 finds the engine through its run path
        env.update(CORVANE_DIALOG_ANSWER="no")
        output_path = os.path.join(scratch, "stdout")
        errors_path = os.path.join(scratch, "stderr")
        with open(output_path, "w") as output, open(errors_path, "w") as errors:
            program = subprocess.Popen([options.program], env=env, stdout=output, stderr=errors)

        form = wait_for("the form", lambda: find_windows(FORM_TITLE, env), 20)[0]
        # Beside the engine's window (640 by 480 at the origin), so both can be seen.
        run(["xdotool", "windowmove", "--sync", form, "700", "20"], env)
        shots = []

        def form_drawn():
            """The form's picture once it is painted (not mostly black) and
            the same in two looks in a row."""
            _, _, pixels = grab(options.probe, form, env, os.path.join(scratch, "idle.ppm"))
            shots.append(pixels)
            painted = pixels.count(0) <= len(pixels) // 2
            return pixels if painted and len(shots) > 1 and shots[-2] == pixels else None

        idle = wait_for("the form painted at its new place", form_drawn, 20)

        def click():
            run(["xdotool", "mousemove", "--window", form, str(BUTTON_CENTRE[0]), str(BUTTON_CENTRE[1]),
                 "click", "1"], env)

        print("click: first run")
        click()
        engine = wait_for("the engine's window", lambda: find_windows(ENGINE_TITLE, env), 30)[0]

        def scene_drawn():
            _, _, pixels = grab(options.probe, engine, env, os.path.join(scratch, "engine.ppm"))
            blue, teal, yellow = scene_shares(pixels)
            return (blue, teal, yellow) if blue > 0.02 and teal > 0.2 and yellow > 0.001 else None

        shares = wait_for("the scene (blue background, teal ground, yellow boxes)", scene_drawn, 30)
        print("engine window draws: background %.3f, ground %.3f, boxes %.4f" % shares)

        _, _, running = grab(options.probe, form, env, os.path.join(scratch, "running.ppm"))
        if running == idle:
            raise Failure("the form does not show its button disabled during the run")
        if running.count(0) > len(running) // 2:
            raise Failure("the form is not repainted during the run")
        print("click on the disabled button")
        click()
        # The form handles its events in the run's frames, after each
        # cvRender: once a whole frame has passed, the click has been seen.
        wait_for_frames(engine, 30, "the run after the click", display=server.display, process=program)

        print("Escape in the engine's window")
        run(["xdotool", "windowfocus", "--sync", engine], env)
        # Held like a person holds it (the hold is the press, not a wait):
        # the engine looks at Escape only in frames without a pending window
        # message.
        run(["xdotool", "keydown", "Escape"], env)
        time.sleep(0.5)
        run(["xdotool", "keyup", "Escape"], env)
        wait_for("the engine's window to close", lambda: not find_windows(ENGINE_TITLE, env), 30)
        # Not a wait: a look at the idle form for a while. A run that the
        # click during the run had left to start would open its window now.
        time.sleep(2.0)
        if find_windows(ENGINE_TITLE, env):
            raise Failure("a click during the run started another run")
        if program.poll() is not None:
            raise Failure(f"CV01 ended with the run (status {program.returncode})")

        print("click: second run")
        click()
        engine = wait_for("the engine's window again", lambda: find_windows(ENGINE_TITLE, env), 30)[0]
        wait_for_frames(engine, 30, "the second run", display=server.display, process=program)

        print("close the form during the run")
        run([options.probe, "close", form], env)
        try:
            status = program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("CV01 did not end after its form was closed")
        if status != 0:
            raise Failure(f"CV01 ended with status {status}")
        if find_windows(ENGINE_TITLE, env):
            raise Failure("the engine's window outlived the program")

        with open(output_path, errors="replace") as f:
            runs = len(re.findall(r"init engine\.\.\.", f.read()))
        if runs != 2:
            raise Failure(f"the engine was set up {runs} times, expected 2 runs")
        with open(errors_path, errors="replace") as f:
            complaints = [line for line in f if line.startswith("CV01:")]
        if complaints:
            raise Failure("CV01 reported: " + "".join(complaints))
        print("passed")
        return 0
    except (Failure, TimedOut, RuntimeError, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        for name in ("stdout", "stderr"):
            path = os.path.join(scratch, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text = f.read()
                print(f"--- CV01 {name} (last 2000 characters) ---\n{text[-2000:]}")
        return 1
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait(timeout=10)
        if server is not None:
            server.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
