"""Ten F1 toggles in a row in a real X server: each one closes the engine's
window and opens one in the other mode, with a new GL context. Afterwards
exactly one engine window exists (none left behind, mapped or not), the
drawing raised no GL error in any of the eleven contexts, Escape still ends
the run, and the engine's X client holds no more resources than after the
second toggle, except what the GL driver keeps for every window torn down
(measured on a bare SDL program that makes and correctly tears down the
same windows: a window or GL context kept by mistake adds to it)."""
import re
import subprocess
import sys

from checks import check, finish
from xserver import Lines, TimedOut, XServer, poll, wait_for_end

DRIVER, BARE_CYCLE = sys.argv[1], sys.argv[2]
TITLE = "CorvaneEngine beta by Velisar"
TOGGLES = 10


def engine_windows(x):
    """Every window in the server's tree titled like the engine's, mapped or not."""
    tree = x.run("xwininfo", "-root", "-tree").stdout
    return re.findall(r'(0x[0-9a-f]+) "' + re.escape(TITLE) + r'( T)?"', tree)


def client_resources(x, pid):
    """The X resources the driver's client holds, by kind (xrestop's counts;
    GL contexts and drawables count among the "unknowns")."""
    out = x.run("xrestop", "-b", "-m", "1").stdout
    for block in re.split(r"\n(?=\d+ - )", out):
        if re.search(r"\( PID: *%d *\):" % pid, block):
            counts = re.findall(r"^\s*(windows|GCs|fonts|pixmaps|pictures|glyphsets|colormaps|passive grabs|"
                                r"cursors|unknowns|pixmap bytes|other bytes)\s*: *~?(\d+)", block, re.M)
            return {kind: int(count) for kind, count in counts}
    return None


def settled_resources(x, pid):
    """The client's X resources once two readings in a row agree: the
    server has handled what the client sent before (None if they never do
    within 20 s)."""
    last = [None]

    def settled():
        now = client_resources(x, pid)
        agreed = now is not None and now == last[0]
        last[0] = now
        return now if agreed else None

    return poll(settled, 20, interval=0.2)


def bare_cycle_resources(x, cycles):
    bare = subprocess.Popen([BARE_CYCLE, str(cycles)], env=x.env, stdout=subprocess.PIPE, text=True)
    try:
        if bare.stdout.readline().strip() != "ready":
            return None
        return settled_resources(x, bare.pid)
    finally:
        bare.kill()
        bare.wait()


def growth(before, after):
    return {kind: after[kind] - before.get(kind, 0) for kind in after}


with XServer() as x:
    bare_two, bare_ten = bare_cycle_resources(x, 2), bare_cycle_resources(x, 10)
    check(bare_two is not None and bare_ten is not None, "the bare window cycle runs")

    # Yes to every question: fullscreen, and where the server refuses the
    # 640 by 480 mode, windowed instead; each toggle asks again.
    env = dict(x.env, CORVANE_DIALOG_ANSWER="yes")
    driver = subprocess.Popen([DRIVER, "1000000"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True)
    lines = Lines(driver.stderr)

    def drawing_in(context):
        """Waits for the driver's first frame in its window's GL context
        number `context` (the run is in its frame loop there); the failure
        checked, or None."""
        try:
            lines.wait_for(lambda line: line == f"driver: context {context}", 30,
                           f"the driver's frame in GL context {context}")
            return None
        except TimedOut as failure:
            return str(failure)

    window = x.find_window(TITLE, timeout=30)
    check(window is not None, "the engine window opens")
    after_second = None
    toggled = 0
    while window is not None and toggled < TOGGLES:
        failure = drawing_in(toggled + 1)
        if failure:
            check(False, f"the run draws in window {toggled + 1}", failure)
            break
        x.key(window, "F1")
        replacement = x.find_window(TITLE + " T", timeout=20, other_than=window)
        if replacement is None:
            check(False, f"toggle {toggled + 1} opens a new window", x.run("xwininfo", "-root", "-tree").stdout)
            break
        check(x.gone(window), f"toggle {toggled + 1}: the old window is gone")
        window = replacement
        toggled += 1
        if toggled == 2 and not drawing_in(3):
            after_second = settled_resources(x, driver.pid)
    if toggled == TOGGLES:
        failure = drawing_in(TOGGLES + 1)
        check(not failure, "the run draws in the last window", failure or "")
        # A window torn down is gone from the tree once the server has
        # handled the destruction; one left behind stays there.
        poll(lambda: len(engine_windows(x)) == 1, 10)
        check(len(engine_windows(x)) == 1, "after ten toggles exactly one engine window exists",
              str(engine_windows(x)))
        after_tenth = settled_resources(x, driver.pid)
        if after_second is not None and after_tenth is not None and bare_two and bare_ten:
            engine_growth = growth(after_second, after_tenth)
            bare_growth = growth(bare_two, bare_ten)
            check(engine_growth == bare_growth,
                  "eight toggles leave no more X resources behind than eight bare windows torn down",
                  f"engine: {after_second} -> {after_tenth}\nbare:   {bare_two} -> {bare_ten}")
        else:
            check(False, "the X resources of the engine's client can be read", f"{after_second} {after_tenth}")
        x.key(window, "Escape")
    _, err = wait_for_end(driver, 30, lines)
    contexts = len(re.findall(r"^driver: context \d+$", err, re.M))
    check(contexts == TOGGLES + 1, f"every window had a GL context of its own ({TOGGLES + 1})", err[-800:])
    check(re.search(r"driver: gl errors 0 after \d+ frames, shutdown 1", err) is not None and driver.returncode == 0,
          "no GL error in any frame, and Escape ended the run", f"exit {driver.returncode}; " + err[-800:])

finish("toggles")
