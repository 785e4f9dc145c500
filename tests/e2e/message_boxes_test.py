"""Message boxes on a real X server.

The fullscreen question is shown every time on a display that works, from a
C and a Python caller: on an X server that resets itself whenever its last
client leaves (Xvfb started as a user starts it, without -noreset) while the
test looks for windows (each look is a client that comes and goes), and on
an X server started a moment after its caller, as `Xvfb :1 & program` does.

Ending the caller while the question is open ends the box too: SIGTERM,
Ctrl-C and SIGKILL sent to a C caller alone; Ctrl-C sent to a Python caller
alone, or to its whole process group as a terminal does, ends the script with
KeyboardInterrupt once the box is gone."""
import os
import random
import signal
import subprocess
import sys
import time

from checks import check, finish
from xserver import XServer, poll, wait_for_end

DRIVER, PYTHON_DIR, LIBRARY = sys.argv[1:4]
REPEATS = int(sys.argv[4]) if len(sys.argv) > 4 else 4
BOX_TITLE = "Start FullScreen?"
UNSHOWN = f"{BOX_TITLE}: Would You Like To Run In Fullscreen Mode?"

PYTHON_CALLER = """
import sys
import corvane
answer = corvane.init_corvane_engine()
print(f"host: window {answer}", file=sys.stderr, flush=True)
for _ in range(3):
    corvane.begin_scene(); corvane.draw_ground(); corvane.render()
corvane.shutdown()
print("host: done", file=sys.stderr, flush=True)
"""


def start(x, caller, display=None, **options):
    env = dict(x.env if x is not None else os.environ, PYTHONPATH=PYTHON_DIR, CORVANE_LIBRARY=LIBRARY,
               PYTHONDONTWRITEBYTECODE="1")
    if display is not None:
        env["DISPLAY"] = display
    env.pop("CORVANE_DIALOG_ANSWER", None)
    command = [DRIVER, "boxes", "3"] if caller == "C" else [sys.executable, "-c", PYTHON_CALLER]
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            **options)


def answer_no(x, box):
    """Escape on the box, again until it is gone: a key that arrives before
    the box is ready for input is lost."""
    for _ in range(20):
        x.run("xdotool", "windowfocus", "--sync", box, "key", "Escape", timeout=10)
        if x.find_box(BOX_TITLE, timeout=0.5) is None:
            return True
    return False


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as listing:
            return [int(child) for child in listing.read().split()]
    except OSError:
        return []


def gone(pid, timeout=10.0):
    """The process has ended (a zombie waiting for its new parent counts)."""
    def ended():
        try:
            with open(f"/proc/{pid}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
        except OSError:
            return True
    return poll(ended, timeout, interval=0.1)


def state_of(pids):
    """What /proc says of each process, for a failure's message."""
    states = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
            states.append(f"{pid}: {fields.get('Name', '').strip()} {fields.get('State', '').strip()} "
                          f"parent {fields.get('PPid', '').strip()}")
        except OSError:
            states.append(f"{pid}: gone")
    return "; ".join(states) + "\n"


def free_display_number():
    while True:
        number = random.randint(300, 2000)
        if not os.path.exists(f"/tmp/.X{number}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return number


def shown_and_answered(x, process, caller):
    """The failure of one run, or None."""
    box = x.find_box(BOX_TITLE, timeout=30)
    answered = box is not None and answer_no(x, box)
    code, err = wait_for_end(process, timeout=60)
    window = "driver: window 1" if caller == "C" else "host: window 1"
    if box is None or not answered or code != 0 or UNSHOWN in err or window not in err:
        return f"{caller} caller: box {box}, answered {answered}, exit {code}\n" + err[-600:]
    return None


def question_shown_every_time():
    servers = [("on a resetting X server", REPEATS, False), ("on an X server started after its caller", 2, True)]
    for name, runs, late in servers:
        failed = []
        for attempt in range(runs):
            caller = ("C", "Python")[attempt % 2]
            if late:
                number = free_display_number()
                process = start(None, caller, display=f":{number}")
                # Not a wait: the server's late start is the case itself (the
                # engine keeps trying to open the display for a while).
                time.sleep(0.3)
                with XServer(number=number) as x:
                    failure = shown_and_answered(x, process, caller)
            else:
                with XServer(reset=True) as x:
                    failure = shown_and_answered(x, start(x, caller), caller)
            if failure:
                failed.append(f"run {attempt + 1}, {failure}")
        check(not failed, f"the question is shown and answered {name}, {runs} runs", "\n".join(failed))


def ending_the_caller_ends_its_box():
    cases = [("C", "SIGTERM to the caller", signal.SIGTERM, False),
             ("C", "Ctrl-C to the caller alone", signal.SIGINT, False),
             ("C", "SIGKILL to the caller", signal.SIGKILL, False),
             ("Python", "Ctrl-C to the caller alone", signal.SIGINT, False),
             ("Python", "Ctrl-C on the terminal (the caller's process group)", signal.SIGINT, True)]
    for caller, name, sent, group in cases:
        with XServer() as x:
            process = start(x, caller, start_new_session=group)
            box = x.find_box(BOX_TITLE, timeout=30)
            if box is None:
                process.kill()
                check(False, f"{caller}, {name}: the question is shown", wait_for_end(process, timeout=60)[1][-600:])
                continue
            boxes = children_of(process.pid)
            if group:
                os.killpg(process.pid, sent)
            else:
                process.send_signal(sent)
            code, err = wait_for_end(process, timeout=30)
            closed = x.find_box(BOX_TITLE, timeout=0.2) is None or x.gone(box, timeout=10)
            ended = {child: gone(child) for child in boxes}
            check(closed and boxes and all(ended.values()),
                  f"{caller}, {name}: the box and its process are gone",
                  f"window closed {closed}; box processes ended {ended}; " + state_of(boxes) + err[-600:])
            if caller == "C":
                check(code == -sent, f"{caller}, {name}: the caller ends as that signal ends it",
                      f"exit {code}; " + err[-600:])
            else:
                # An unhandled KeyboardInterrupt ends Python as SIGINT does.
                check(code == -signal.SIGINT and "KeyboardInterrupt" in err and "host: window" not in err,
                      f"{caller}, {name}: the script ends with KeyboardInterrupt once the box is gone",
                      f"exit {code}; " + err[-600:])


question_shown_every_time()
ending_the_caller_ends_its_box()
finish("message boxes")
