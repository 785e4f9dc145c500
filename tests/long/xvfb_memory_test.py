"""The long run of corvane_memory_run in a window on a private Xvfb: the
same frames as the headless run, through the X server's GL."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from xserver import XServer  # noqa: E402

PROGRAM, ARGS = sys.argv[1], sys.argv[2:]

with XServer() as x:
    env = dict(x.env, CORVANE_DIALOG_ANSWER="no")
    run = subprocess.run([PROGRAM, *ARGS], env=env, capture_output=True, text=True, timeout=550)
    sys.stdout.write(run.stdout)
    sys.stdout.write(run.stderr[-2000:])
    windowed = "cannot open the display" not in run.stderr
    if not windowed:
        print("FAIL: the run did not draw on the X server")
    sys.exit(run.returncode if windowed else 1)
