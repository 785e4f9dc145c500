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
return 0 with its box instead of ending the process.

With "opening" as fifth argument, instead: the server is killed at moments
spread over the time that the window's opening (InitCorvaneEngine) and its
F1 re-creation take on this machine now, measured first, each moment
repeated, under both callers (see lost_while_opening). Whatever the loss
meets (SDL's video starting, the window or its GL context being made, the
old window going), the process lives on and ends normally, the X library
says nothing, no teardown box follows, both runs of the caller end, and a
window that was open before ends its run through the quit path."""
import concurrent.futures
import random
import re
import subprocess
import sys
import threading
import time

from checks import check, finish
from xserver import WindowWatch, XServer

DRIVER, PYTHON_DIR, LIBRARY = sys.argv[1:4]
REPEATS = int(sys.argv[4]) if len(sys.argv) > 4 else 2
# "opening": only the server killed inside the window's opening and its F1
# re-creation (lost_while_opening); otherwise everything else.
SECTION = sys.argv[5] if len(sys.argv) > 5 else "all"
MOMENTS = 6  # moments spread over the opening, and over the re-creation
OPENING_FRAMES = 100
# The first run of a Python caller whose window is toggled: frames enough to
# last until the server is killed (they are drawn faster than C's, which read
# each frame back).
PYTHON_TOGGLE_FRAMES = 30000
PARALLEL_RUNS = 3
TITLE = "CorvaneEngine beta by Velisar"
FRAMES = 1000  # the first run ends only through the loss of the server
OFFSCREEN_FRAMES = 20  # runs drawn offscreen end by their count
BOX_TITLE = "Start FullScreen?"


# engine_driver's run written in Python with the corvane package, with the
# driver's lines on standard error.
PYTHON_CALLER = """
import ctypes
import os
import sys
import time
import corvane
frames = int(sys.argv[1])
first_frames = int(sys.argv[2]) if len(sys.argv) > 2 else frames  # of the first run
times = os.environ.get("DRIVER_TIMES") == "1"
if times:
    gl = ctypes.CDLL("libGL.so.1")
    gl.glXGetCurrentContext.restype = ctypes.c_void_p
    corvane.engine()  # loaded before the opening is timed


def now():
    return time.monotonic_ns() // 1000


def open_engine():
    if times:
        print(f"driver: opening at {now()}", file=sys.stderr, flush=True)
    opened = corvane.init_corvane_engine()
    if times:
        print(f"driver: opened at {now()}", file=sys.stderr, flush=True)
    return opened


def render():
    before = gl.glXGetCurrentContext() if times else None
    start = now()
    corvane.render()
    if times and gl.glXGetCurrentContext() != before:
        print(f"driver: context changed in a render from {start} to {now()}", file=sys.stderr, flush=True)


for run in (1, 2):
    opened = open_engine()
    print(f"driver: {'run 2 ' if run == 2 else ''}window {opened}", file=sys.stderr, flush=True)
    if run == 1:
        corvane.init_physics()
        corvane.create_ground()
        for i in range(30):
            corvane.create_obj(i % 3, i % 6 - 2.5, i // 6 - 2.0, 0.5 + 0.2 * i, 0, 0, 1, 0.1 * i, 0.6, 0.6, 0.6)
    frame = 0
    while not corvane.is_shutdown() and frame < (first_frames if run == 1 else frames):
        corvane.begin_scene(); corvane.draw_ground(); corvane.draw_objs(); render()
        corvane.simulation_step(0); corvane.simulation_step(0)
        print(f"driver: frame {frame} yellow 0", file=sys.stderr, flush=True)
        frame += 1
    print(f"driver: ended after {frame} frames, shutdown {corvane.is_shutdown()}", file=sys.stderr, flush=True)
    corvane.shutdown()
"""


class Driver:
    """engine_driver, or the same run in Python, with its standard error read
    as it comes."""

    def __init__(self, env, frames, caller, python_first_frames=None):
        command = ([DRIVER, "boxes", str(frames), "again"] if caller == "C"
                   else [sys.executable, "-c", PYTHON_CALLER, str(frames)]
                   + ([str(python_first_frames)] if python_first_frames else []))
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

    def time_of(self, prefix, timeout=60.0):
        """The time (microseconds, monotonic clock) of the first line that
        starts with `prefix`, once it has come; None if it does not come."""
        if not self.wait_for(prefix, timeout):
            return None
        found = self.times_of(prefix)
        return found[0][0] if found and found[0] else None

    def times_of(self, prefix):
        """The numbers after `prefix` in every line that starts with it."""
        with self.changed:
            lines = [line for line in self.lines if line is not None and line.startswith(prefix)]
        return [[int(n) for n in re.findall(r"\d+", line[len(prefix):])] for line in lines]


def kill_during_box(x, driver):
    return x.find_box(BOX_TITLE, timeout=60) is not None


def kill_after_frame(frame):
    def wait(x, driver):
        if not driver.wait_for(f"driver: frame {frame} yellow"):
            return False
        # Anywhere in the frame that follows: inside the drawing, the
        # presenting, the event polling or between frames. Not a wait: the
        # random delay is the moment of the kill under test.
        time.sleep(random.uniform(0.0, 0.04))
        return True
    return wait


def one_loss(name, wait, answer, caller):
    """One run; the failures are returned rather than checked, so that a
    moment's repeats are summed up in one line each."""
    with private_server() as x:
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
    with private_server() as x:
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


def private_server():
    """An Xvfb on a high display number picked at random: a number that a
    killed server leaves free is not taken meanwhile by the next server of a
    test running beside this one (-displayfd takes the lowest free number),
    as it could be among the many servers killed here."""
    for _ in range(20):
        try:
            return XServer(number=random.randint(300, 2000))
        except RuntimeError:
            continue
    return XServer()


def now_us():
    return time.monotonic_ns() // 1000


def sleep_until(moment_us):
    """Sleeps until the moment (microseconds, monotonic clock) chosen for a
    kill: not a wait for a state, the moment is the case under test."""
    left = moment_us - now_us()
    if left > 0:
        time.sleep(left / 1e6)


def lost_run_failures(code, err, had_window=False):
    """What is wrong with the end of a run whose X server was killed while
    the engine opened or re-made its window (an empty list: nothing).
    had_window: the window was open before (the F1 re-creation), so the
    first run must end through the quit path whatever the loss met."""
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    expect(code is not None, "the process ends by itself")
    expect(code == 0, f"the process exits normally (exit {code})")
    expect("X connection to" not in err and "XIO:" not in err and "X Error" not in err,
           "the X library says nothing and ends nothing")
    expect("SHUTDOWN ERROR" not in err, "no teardown box about what the opening had released already")
    expect(err.count("driver: ended after") == 2, "both runs of the caller come to their end")
    if had_window:
        expect(re.search(r"driver: ended after \d+ frames, shutdown 1", err.split("driver: run 2", 1)[0]),
               "the first run ends through the quit path: cvIsShutdown becomes 1")
    expect(any(words in err for words in ("CorvaneEngine: the connection to the X server ",
                                          "CorvaneEngine: closing the window of the lost X server",
                                          "CorvaneEngine: cannot open the display ")),
           "the loss is said in the engine's words")
    second = err.split("driver: ended after", 1)[-1]
    expect(("driver: run 2 window 0" in err and "no window can be made: the X server is gone" in second)
           or ("driver: run 2 window 1" in err and "CorvaneEngine: cannot open the display " in err),
           "the later InitCorvaneEngine says that no window can be made (or draws offscreen, as from the start)")
    return failures


def timed_driver(x, frames, caller, answer="no", python_first_frames=None):
    """The caller with its clock lines. Answered Yes, the question and the
    fallback that follows it (Xvfb has no 640 by 480 mode) open a window, and
    so does each F1 toggle."""
    env = dict(x.env, CORVANE_DIALOG_ANSWER=answer, DRIVER_TIMES="1")
    return Driver(env, frames, caller, python_first_frames)


def opening_time(caller):
    """How long InitCorvaneEngine takes here, now (the median of three)."""
    spans = []
    for _ in range(3):
        with private_server() as x:
            driver = timed_driver(x, 3, caller)
            driver.end(timeout=120)
            opening, opened = driver.times_of("driver: opening at "), driver.times_of("driver: opened at ")
            if opening and opened:
                spans.append(opened[0][0] - opening[0][0])
    return sorted(spans)[len(spans) // 2] if spans else None


def toggle_time(caller):
    """From the old window's end (the re-creation is then under way: the new
    window and its GL set-up follow) to the end of the cvRender that toggled,
    here and now (the median of three)."""
    spans = []
    for _ in range(3):
        with private_server() as x:
            driver = timed_driver(x, FRAMES, caller, "yes", PYTHON_TOGGLE_FRAMES)
            gone = press_f1(x, driver)
            if gone is not None and driver.wait_for("driver: context changed in a render", timeout=30):
                spans.append(driver.times_of("driver: context changed in a render from ")[0][1] - gone)
            x.kill_and_hold()
            driver.end(timeout=60)
    return sorted(spans)[len(spans) // 2] if spans else None


def press_f1(x, driver):
    """Once the caller draws, holds F1 down in the engine's window (the frame
    cycle toggles on a held key); the moment the toggle destroys the old
    window (the re-creation is then under way), or None."""
    # Found in the window tree (xdotool's search by name does not always see
    # the window of a Python caller).
    window = x.find_box(TITLE) if driver.wait_for("driver: frame 5 yellow") else None
    if window is None:
        return None
    x.run("xdotool", "windowfocus", "--sync", window)
    watch = WindowWatch(x.display, (WindowWatch.DESTROY_NOTIFY,))
    try:
        # Not waited for: the toggle may begin, and the server be killed,
        # before xdotool has ended.
        press = subprocess.Popen(["xdotool", "keydown", "F1"], env=x.env, stderr=subprocess.DEVNULL)
        gone = watch.next_change(timeout=30)
    finally:
        watch.close()
    threading.Thread(target=press.wait, daemon=True).start()
    return gone


def killed_in_opening(caller, delay_us):
    """A run whose server is killed `delay_us` after the caller starts
    InitCorvaneEngine; (failures, inside, err), inside: the kill came before
    InitCorvaneEngine returned."""
    with private_server() as x:
        driver = timed_driver(x, OPENING_FRAMES, caller)
        start = driver.time_of("driver: opening at ")
        if start is None:
            driver.end(timeout=10)
            return ["the opening starts"], False, driver.err()
        sleep_until(start + delay_us)
        killed = now_us()
        x.kill_and_hold()
        code = driver.end(timeout=60)
        err = driver.err()
        opened = driver.times_of("driver: opened at ")
        return lost_run_failures(code, err), not opened or killed < opened[0][0], err


def killed_in_toggle(caller, delay_us):
    """A run whose server is killed `delay_us` after the F1 toggle has
    destroyed the old window; inside: the kill came inside the cvRender that
    toggled."""
    with private_server() as x:
        driver = timed_driver(x, FRAMES, caller, "yes", PYTHON_TOGGLE_FRAMES)
        gone = press_f1(x, driver)
        if gone is None:
            x.kill_and_hold()
            driver.end(timeout=60)
            return ["the toggle closes the window"], False, driver.err()
        sleep_until(gone + delay_us)
        killed = now_us()
        x.kill_and_hold()
        code = driver.end(timeout=60)
        err = driver.err()
        renders = driver.times_of("driver: context changed in a render from ")
        inside = any(len(r) == 2 and r[0] <= killed <= r[1] for r in renders) or (
            not renders and "driver: ended after" not in err)
        return lost_run_failures(code, err, had_window=True), inside, err


def lost_while_opening():
    """The server killed at moments spread over the time that the opening
    (InitCorvaneEngine) and the F1 re-creation take on this machine now,
    each moment repeated, under both callers. A moment is a delay after the
    caller says it calls InitCorvaneEngine, or after the toggle has destroyed
    the old window; the caller's own clock lines tell afterwards whether the
    kill fell inside."""
    runs = []
    for caller in ("C", "Python"):
        span = opening_time(caller)
        check(span is not None, f"InitCorvaneEngine is timed (caller in {caller})")
        if span is not None:
            print(f"     InitCorvaneEngine takes {span / 1000:.0f} ms here now (caller in {caller})", flush=True)
            runs += [("opening", caller, int(span * (i + 0.5) / MOMENTS), killed_in_opening)
                     for i in range(MOMENTS)]
        span = toggle_time(caller)
        check(span is not None, f"the F1 re-creation is timed (caller in {caller})")
        if span is not None:
            print(f"     the F1 re-creation takes {span / 1000:.1f} ms after the old window is gone, here now (caller "
                  f"in {caller})", flush=True)
            runs += [("F1 re-creation", caller, int(span * (i + 0.5) / MOMENTS), killed_in_toggle)
                     for i in range(MOMENTS)]
    runs = [run for run in runs for _ in range(REPEATS)]

    def one(run):
        what, caller, delay, function = run
        started = time.monotonic()
        failures, inside, err = function(caller, delay)
        print(f"     killed {delay / 1000:.1f} ms into the {what} (caller in {caller}), "
              f"{'inside' if inside else 'outside'} it: {time.monotonic() - started:.1f} s"
              + (f"; {'; '.join(failures)}" if failures else ""), flush=True)
        return what, caller, failures, inside, err

    kinds = [(what, caller) for what in ("opening", "F1 re-creation") for caller in ("C", "Python")]

    def inside_of(results, kind):
        return sum(1 for r in results if (r[0], r[1]) == kind and r[3])

    # A third of each kind's kills inside the step is plenty. The machine's
    # load moves the moments (a re-creation of ten milliseconds is easily
    # missed): a kind with fewer is run again, up to three more rounds,
    # until enough of its kills have fallen inside.
    wanted = {kind: sum(1 for run in runs if run[:2] == kind) // 3 for kind in kinds}
    with concurrent.futures.ThreadPoolExecutor(max_workers=PARALLEL_RUNS) as pool:
        results = list(pool.map(one, runs))
        for _ in range(3):
            short = [kind for kind in kinds if inside_of(results, kind) < wanted[kind]]
            if not short:
                break
            results += list(pool.map(one, [run for run in runs if run[:2] in short]))
    for kind in kinds:
        what, caller = kind
        mine = [r for r in results if (r[0], r[1]) == kind]
        failed = [r for r in mine if r[2]]
        inside = inside_of(results, kind)
        check(mine and not failed,
              f"server killed inside the {what} (caller in {caller}): every one of {len(mine)} runs ends as "
              f"promised ({inside} killed inside it)",
              "\n".join("; ".join(r[2]) + "\n" + r[4][-1500:] for r in failed[:3]))
        check(inside >= wanted[kind],
              f"the kills fall inside the {what} (caller in {caller}): {inside} of {len(mine)}")


if SECTION == "opening":
    lost_while_opening()
    finish("X server lost while the window opens")
server_killed()
context_refused()
finish("X server faults")
