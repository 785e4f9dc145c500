"""The X server failing under a running engine: the server killed mid-run
(the window goes through the normal quit path, the process goes on, and a
second run gets no window, told so), and an X server that refuses the GL context
(InitCorvaneEngine returns 0 with its box instead of the process ending)."""
import re
import subprocess
import sys
import time

from checks import check, finish
from xserver import XServer

DRIVER = sys.argv[1]
FRAMES = 20000


def server_killed_mid_run():
    x = XServer()
    env = dict(x.env, CORVANE_DIALOG_ANSWER="no")
    # Frames enough that the run ends only through the loss of the server.
    driver = subprocess.Popen([DRIVER, "boxes", str(FRAMES), "again"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    window = x.find_window("CorvaneEngine beta by Velisar")
    check(window is not None, "the window opens on the X server")
    time.sleep(1.0)
    x.process.kill()
    x.process.wait()
    try:
        _, err = driver.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        driver.kill()
        _, err = driver.communicate()
        check(False, "the process ends by itself after the X server is gone", err[-800:])
        return
    check(driver.returncode == 0, "the process goes on and exits normally", f"exit {driver.returncode}; " + err[-800:])
    check("X connection to" not in err and "CorvaneEngine: the connection to the X server " in err,
          "the loss is said in the engine's words, not by the X library ending the process", err[-800:])
    first = err.split("driver: run 2", 1)[0]
    check(re.search(r"driver: ended after (\d+) frames, shutdown 1", first) is not None
          and f"ended after {FRAMES} frames" not in first,
          "the run ends through the quit path: cvIsShutdown becomes 1", first[-600:])
    second = err.split("driver: ended after", 1)[-1]
    check("driver: run 2 window 0" in second and "ERROR: Window Creation Error." in second
          and "no window can be made: the X server is gone" in second,
          "a later InitCorvaneEngine says that no window can be made, and returns 0", second[-800:])
    check(f"driver: ended after {FRAMES} frames, shutdown 0" in second,
          "the caller's frames of that run go on without a window", second[-400:])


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


server_killed_mid_run()
context_refused()
finish("X server faults")
