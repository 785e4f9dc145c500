"""Python's threading against the real library, headless: a second thread's
frame calls and spawns are refused, each with one line on standard error
that names the threads by the numbers Python's threading.get_native_id()
gives, and the owning thread's frames go on drawing."""
import ctypes
import os
import re
import subprocess
import sys
import threading

I, F = ctypes.c_int32, ctypes.c_float
FRAME = ["cvBeginScene", "cvDrawGround", "cvDrawObjs", "cvRender"]


def child(path):
    lib = ctypes.CDLL(path)
    for name in FRAME + ["InitCorvaneEngine", "cvInitPhysics", "cvCreateGround", "cvIsShutdown", "cvShutdown"]:
        getattr(lib, name).restype = I
    lib.cvCreateObj.argtypes, lib.cvCreateObj.restype = [I] + [F] * 10, I
    print("RESULT init", lib.InitCorvaneEngine(), threading.get_native_id(), flush=True)
    lib.cvInitPhysics()
    lib.cvCreateGround()
    lib.cvCreateObj(0, 0.0, 0.0, 0.5, 0, 0, 1, 0, 1, 1, 1)

    def other():
        results = [getattr(lib, name)() for _ in range(3) for name in FRAME]
        results.append(lib.cvCreateObj(0, 0.0, 0.0, 3.0, 0, 0, 1, 0, 1, 1, 1))
        results.append(lib.cvIsShutdown())
        print("RESULT other", threading.get_native_id(), *results, flush=True)

    for _ in range(3):
        thread = threading.Thread(target=other)
        thread.start()
        thread.join()
        for name in FRAME:
            getattr(lib, name)()
    print("RESULT owner", lib.cvIsShutdown(), lib.cvShutdown(), flush=True)


def main(path):
    env = dict(os.environ, DISPLAY="", WAYLAND_DISPLAY="", CORVANE_DIALOG_ANSWER="no")
    run = subprocess.run([sys.executable, __file__, path, "--child"], env=env, capture_output=True, text=True,
                         timeout=120)
    # The engine's traces run on without line breaks: a result may follow one.
    results = [found.split() for found in re.findall(r"RESULT ([^\n]*)", run.stdout)]
    failures = []

    def check(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            failures.append(what)

    check(run.returncode == 0, f"the process ends normally (exit {run.returncode})")
    check(len(results) == 5, "every step reported: " + repr(results))
    if len(results) == 5:
        init, others, owner = results[0], results[1:4], results[4][1:]
        check(init[1] == "1", "the owner opens the window")
        owner_number = init[2]
        for (_, number, *values) in others:
            # Three rounds of the frame (refused: 1, 0, 1, 0), a spawn (-1) and cvIsShutdown (1).
            check(values == ["1", "0", "1", "0"] * 3 + ["-1", "1"], f"thread {number}: the neutral results {values}")
            for name in FRAME + ["cvCreateObj", "cvIsShutdown"]:
                line = (f"{name}: refused: called on thread {number}; the engine belongs to thread {owner_number}, "
                        "the one that called InitCorvaneEngine (or, before that, the first to call the engine)")
                check(run.stderr.count(line) == 1, f"thread {number}: one line for {name}")
        check(owner == ["0", "0"], f"the owner's run goes on until its own cvShutdown {owner}")
    check(not re.search(r"(?i)segmentation|abort", run.stderr), "no crash")
    if failures:
        print(run.stderr[-2000:])
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[2] == "--child":
        child(sys.argv[1])
    else:
        main(sys.argv[1])
