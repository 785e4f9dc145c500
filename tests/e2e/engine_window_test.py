"""The engine's window in a real X server: its title and client size,
Escape, the F1 toggle (spheres still draw in the new context), and the close
button."""
import re
import subprocess
import sys

from checks import check, finish
from xserver import Lines, TimedOut, XServer, wait_for_end

DRIVER, CLOSE_WINDOW = sys.argv[1], sys.argv[2]
TITLE = "CorvaneEngine beta by Velisar"


def start(x, scene, answer):
    """The driver, with its standard error read as it comes. Its clock lines
    (DRIVER_TIMES) say when a render has changed the GL context."""
    env = dict(x.env, CORVANE_DIALOG_ANSWER=answer, DRIVER_TIMES="1")
    driver = subprocess.Popen([DRIVER, scene, "200000"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    return driver, Lines(driver.stderr)


def start_with_window(x, scene, answer, title=TITLE):
    """Starts a run and waits for its window and for its frames to be drawn
    in it; (driver, its lines, window id) or None."""
    driver, lines = start(x, scene, answer)
    window = x.find_window(title)
    if window is None:
        windows = x.run("xwininfo", "-root", "-tree").stdout
        driver.kill()
        err = wait_for_end(driver, lines=lines)[1]
        check(False, "the window appears titled " + title, err[:400] + "\n...\n" + err[-400:] + "\n" + windows)
        return None
    check(True, "the window appears titled " + title)
    try:
        lines.wait_for("driver: frame 2 yellow", 30, "the driver's third frame")
    except TimedOut as failure:
        driver.kill()
        err = wait_for_end(driver, lines=lines)[1]
        check(False, "the run draws its frames in the window", f"{failure}\n" + err[-600:])
        return None
    return driver, lines, window


def yellow_counts(err):
    return [int(n) for n in re.findall(r"frame \d+ yellow (\d+)", err)]


def escape_ends_the_run():
    with XServer() as x:
        started = start_with_window(x, "boxes", "no")
        if started is None:
            return
        driver, lines, window = started
        check(x.client_size(window) == (640, 480), "the client area is 640 by 480")
        x.key(window, "Escape")
        code, err = wait_for_end(driver, lines=lines)
        check(code == 0 and "shutdown 1" in err, "Escape shuts the engine down and the caller's loop ends",
              f"exit {code}; " + err[-600:])
        check(max(yellow_counts(err) or [0]) > 500, "boxes are drawn lit yellow")
        check("Start FullScreen?: Would You Like To Run In Fullscreen Mode?" in err,
              "the start-up question is answered and written to standard error")


def f1_reopens_the_window():
    with XServer() as x:
        started = start_with_window(x, "spheres", "yes")
        if started is None:
            return
        driver, lines, window = started
        x.key(window, "F1")
        toggled = x.find_window(TITLE + " T")
        check(toggled is not None, "F1 re-opens the window titled " + TITLE + " T",
              x.run("xdotool", "search", "--name", "Corvane").stdout)
        if toggled is None:
            driver.kill()
            return
        check(x.gone(window), "the first window is gone")
        # Two of the driver's frame lines from the new context: the last two
        # counts checked below are of frames drawn in it.
        try:
            changed = lines.wait_for("driver: context changed in a render", 30, "the render that toggled")
            first = lines.wait_for(" yellow ", 30, "a frame in the new context", start=changed + 1)
            lines.wait_for(" yellow ", 30, "a second frame in the new context", start=first + 1)
        except TimedOut as failure:
            check(False, "frames are drawn after the toggle", str(failure))
        x.key(toggled, "Escape")
        code, err = wait_for_end(driver, lines=lines)
        check(code == 0, "the run ends with Escape after the toggle", f"exit {code}; " + err[-600:])
        counts = yellow_counts(err)
        check(len(counts) > 4 and counts[-1] > 500 and counts[-2] > 500,
              "spheres still draw in the new context")


def close_button_ends_the_run():
    with XServer() as x:
        started = start_with_window(x, "mixed", "no")
        if started is None:
            return
        driver, lines, window = started
        subprocess.run([CLOSE_WINDOW, window], env=x.env, timeout=10)
        code, err = wait_for_end(driver, lines=lines)
        check(code == 0 and "shutdown 1" in err, "the close button ends the run")
        check(x.gone(window), "the window is closed")


for case in (escape_ends_the_run, f1_reopens_the_window, close_button_ends_the_run):
    case()
finish("engine window")
