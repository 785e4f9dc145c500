"""The X server failing under a running engine, and an X server that refuses
the GL context.

The server is killed at several moments of a run (after the first, fifth,
twentieth and hundredth frame, at a random point of the frame that follows,
and while the fullscreen question is open), each moment several times, under
the C test driver and under a Python caller: every run must end the same
way. With a window open, the window goes through the
normal quit path, cvIsShutdown becomes 1, a second InitCorvaneEngine in the
same process returns 0 and says why, its frames run on without a window, and
the process exits normally. With the question open, the question is answered
No in one line and the display, which can no longer be opened, is said so and
drawn offscreen. A server that refuses the GL context makes InitCorvaneEngine
return 0 with its box instead of ending the process."""
import random
import re
import subprocess
import sys
import threading
import time

from checks import check, finish
from xserver import XServer

DRIVER, PYTHON_DIR, LIBRARY = sys.argv[1:4]
REPEATS = int(sys.argv[4]) if len(sys.argv) > 4 else 2
FRAMES = 1000  # the first run ends only through the loss of the server
OFFSCREEN_FRAMES = 20  # runs drawn offscreen end by their count
BOX_TITLE = "Start FullScreen?"


# engine_driver's run written in Python with the corvane package, with the
# driver's lines on standard error.
PYTHON_CALLER = """
import sys
import corvane
frames = int(sys.argv[1])
for run in (1, 2):
    opened = corvane.init_corvane_engine()
    print(f"driver: {'run 2 ' if run == 2 else ''}window {opened}", file=sys.stderr, flush=True)
    if run == 1:
        corvane.init_physics()
        corvane.create_ground()
        for i in range(30):
            corvane.create_obj(i % 3, i % 6 - 2.5, i // 6 - 2.0, 0.5 + 0.2 * i, 0, 0, 1, 0.1 * i, 0.6, 0.6, 0.6)
    frame = 0
    while not corvane.is_shutdown() and frame < frames:
        corvane.begin_scene(); corvane.draw_ground(); corvane.draw_objs(); corvane.render()
        corvane.simulation_step(0); corvane.simulation_step(0)
        print(f"driver: frame {frame} yellow 0", file=sys.stderr, flush=True)
        frame += 1
    print(f"driver: ended after {frame} frames, shutdown {corvane.is_shutdown()}", file=sys.stderr, flush=True)
    corvane.shutdown()
"""


class Driver:
    """engine_driver, or the same run in Python, with its standard error read
    as it comes."""

    def __init__(self, env, frames, caller):
        command = ([DRIVER, "boxes", str(frames), "again"] if caller == "C"
                   else [sys.executable, "-c", PYTHON_CALLER, str(frames)])
        env = dict(env, PYTHONPATH=PYTHON_DIR, CORVANE_LIBRARY=LIBRARY, PYTHONDONTWRITEBYTECODE="1")
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stderr:
            with self.changed:
                self.lines.append(line)
                self.changed.notify_all()
        with self.changed:
            self.lines.append(None)
            self.changed.notify_all()

    def wait_for(self, text, timeout=60.0):
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                if any(line is not None and text in line for line in self.lines):
                    return True
                if None in self.lines or time.monotonic() > deadline:
                    return False
                self.changed.wait(0.1)

    def end(self, timeout):
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        finally:
            self.reader.join(10)
        return self.process.returncode

    def err(self):
        return "".join(line for line in self.lines if line is not None)


def kill_during_box(x, driver):
    return x.find_box(BOX_TITLE, timeout=60) is not None


def kill_after_frame(frame):
    def wait(x, driver):
        if not driver.wait_for(f"driver: frame {frame} yellow"):
            return False
        # Anywhere in the frame that follows: inside the drawing, the
        # presenting, the event polling or between frames.
        time.sleep(random.uniform(0.0, 0.04))
        return True
    return wait


def one_loss(name, wait, answer, caller):
    """One run; the failures are returned rather than checked, so that a
    moment's repeats are summed up in one line each."""
    with XServer() as x:
        env = dict(x.env)
        env.pop("CORVANE_DIALOG_ANSWER", None)
        if answer is not None:
            env["CORVANE_DIALOG_ANSWER"] = answer
        frames = FRAMES if answer is not None else OFFSCREEN_FRAMES
        driver = Driver(env, frames, caller)
        reached = wait(x, driver)
        x.kill_and_hold()
        code = driver.end(timeout=40)
        err = driver.err()
        failures = []

        def expect(condition, what):
            if not condition:
                failures.append(what)

        if not reached:
            return [f"the moment was reached: {name}"], err
        expect(code is not None, "the process ends by itself")
        expect(code == 0, f"the process exits normally (exit {code})")
        expect("X connection to" not in err and "X Error" not in err,
               "the X library says nothing and ends nothing")
        second = err.split("driver: ended after", 1)[-1]
        if answer is None:
            expect(err.startswith(f"{BOX_TITLE}: Would You Like To Run In Fullscreen Mode?\n"),
                   "the open question is answered No, in one line on standard error")
            expect("CorvaneEngine: cannot open the display " in err, "the display that is gone is said so")
            expect(err.count(f"driver: ended after {OFFSCREEN_FRAMES} frames, shutdown 0") == 2
                   and "driver: window 1" in err and "driver: run 2 window 1" in err,
                   "both runs draw offscreen")
        else:
            expect("driver: run 2 window 0" in err, "a later InitCorvaneEngine returns 0")
            expect(f"driver: ended after {FRAMES} frames, shutdown 0" in second,
                   "the frames of the later run go on without a window")
            first = err.split("driver: run 2", 1)[0]
            expect("CorvaneEngine: the connection to the X server " in first,
                   "the loss is said in the engine's words")
            ended = re.search(r"driver: ended after (\d+) frames, shutdown 1", first)
            expect(ended is not None and int(ended.group(1)) < FRAMES,
                   "the run ends through the quit path: cvIsShutdown becomes 1")
            expect("no window can be made: the X server is gone" in second
                   and "ERROR: Window Creation Error." in second,
                   "the later InitCorvaneEngine says that no window can be made")
        return failures, err


def server_killed():
    moments = [("C", "after frame 1", kill_after_frame(1), "no"), ("C", "after frame 5", kill_after_frame(5), "no"),
               ("C", "after frame 20", kill_after_frame(20), "yes"),
               ("C", "after frame 100", kill_after_frame(100), "no"),
               ("C", "while the fullscreen question is open", kill_during_box, None),
               ("Python", "after frame 5", kill_after_frame(5), "no"),
               ("Python", "while the fullscreen question is open", kill_during_box, None)]
    for caller, moment, wait, answer in moments:
        name = f"{moment} (caller in {caller})"
        failed = []
        for attempt in range(REPEATS):
            started = time.monotonic()
            failures, err = one_loss(name, wait, answer, caller)
            print(f"     {name}, run {attempt + 1}: {time.monotonic() - started:.1f} s"
                  + (f"; {'; '.join(failures)}" if failures else ""), flush=True)
            if failures:
                failed.append(f"run {attempt + 1}: " + "; ".join(failures) + "\n" + err[-1500:])
        check(not failed, f"server killed {name}: every one of {REPEATS} runs ends as promised",
              "\n".join(failed))


def context_refused():
    with XServer() as x:
        for variable in ("LIBGL_ALWAYS_INDIRECT=1", "GALLIUM_DRIVER=no-such-driver"):
            name, value = variable.split("=")
            env = dict(x.env, CORVANE_DIALOG_ANSWER="no", **{name: value})
            run = subprocess.run([DRIVER, "boxes", "5"], env=env, capture_output=True, text=True, timeout=120)
            check(run.returncode == 0 and "driver: window 0" in run.stderr,
                  f"{variable}: InitCorvaneEngine returns 0 and the process goes on",
                  f"exit {run.returncode}; " + run.stderr[-800:])
            check("ERROR: Can't Create A GL Rendering Context." in run.stderr and "X Error of failed request" not in run.stderr,
                  f"{variable}: the refusal is the rendering-context box, not an X error", run.stderr[-800:])
            check("driver: ended after 5 frames, shutdown 0" in run.stderr,
                  f"{variable}: the caller's frames run on without a window", run.stderr[-400:])


server_killed()
context_refused()
finish("X server faults")
