"""Python threads that own the engine one after another, through the binding
(python/corvane), headless.

    owner_threads_test.py --library PATH/libCorvaneEngine.so [unittest arguments]

Each scenario runs in a child process of its own (the engine is one per
process): its result is one JSON line on standard error."""
import argparse
import json
import os
import subprocess
import sys
import threading
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIBRARY = None  # set from the command line

# Owner threads in a row, and the one from which on the process stays flat
# (the first few settle the driver's and the allocator's pools).
OWNERS = 60
SETTLED = 5
# What the process may grow by from the SETTLED-th owner to the last: one
# abandoned GL context is some 5 MiB and its driver threads, so a leak of
# one context in ten owners would pass neither.
MOST_GROWTH_MIB = 4.0
MOST_MORE_THREADS = 1


def run_child(scenario, timeout=240, display=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if display is not None:
        env["DISPLAY"] = display
    env.update(CORVANE_DIALOG_ANSWER="no", CORVANE_LIBRARY=LIBRARY, PYTHONPATH=os.path.join(SOURCE, "python"))
    # One malloc arena: otherwise the C library makes a new arena, once,
    # whenever a new thread starts while the joined one is still ending, a
    # step of several MiB that is the allocator's, not a leak.
    env["MALLOC_ARENA_MAX"] = "1"
    run = subprocess.run([sys.executable, os.path.abspath(__file__), "--child", scenario], env=env,
                         capture_output=True, text=True, timeout=timeout)
    results = [line[len("RESULT "):] for line in run.stderr.splitlines() if line.startswith("RESULT ")]
    return run, json.loads(results[-1]) if results else None


def resident_mib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    raise RuntimeError("no VmRSS in /proc/self/status")


def thread_count():
    return len(os.listdir("/proc/self/task"))


def child_owners_in_a_row():
    """OWNERS threads, each joined before the next starts: each opens the
    engine, draws three frames and ends with its window open."""
    import corvane
    refusals, sizes = [], []

    def owner(number):
        if corvane.init_corvane_engine() != 1:
            refusals.append([number, corvane.engine().last_refusal()])
        for _ in range(3):
            corvane.begin_scene()
            corvane.draw_ground()
            corvane.draw_objs()
            corvane.render()

    for number in range(1, OWNERS + 1):
        thread = threading.Thread(target=owner, args=(number,))
        thread.start()
        thread.join()
        sizes.append([number, resident_mib(), thread_count()])
    return {"refusals": refusals, "sizes": sizes}


def child_refusals_of_another_thread():
    """A second thread's refused calls: counted one by one, and each raises
    Refused when asked to, whether or not its line was written."""
    import corvane
    corvane.init_corvane_engine()
    corvane.init_physics()
    seen = {}

    def other():
        engine = corvane.engine()
        counts = []
        for call in ("set_obj_pos", "set_obj_pos", "simulation_step", "set_obj_pos", "simulation_step"):
            result = engine.cvSetObjPos(1, 2, 3) if call == "set_obj_pos" else engine.cvSimulationStep(0)
            counts.append([result, corvane.get_refusal_count()])
        corvane.raise_on_refusal(True)
        raised = []
        for _ in range(3):
            try:
                raised.append(f"returned {corvane.set_obj_pos(1, 2, 3)}")
            except corvane.Refused as refused:
                raised.append(f"Refused {refused.function}")
        corvane.raise_on_refusal(False)
        seen.update(counts=counts, raised=raised)

    thread = threading.Thread(target=other)
    thread.start()
    thread.join()
    corvane.shutdown()
    return seen


class OwnerThreads(unittest.TestCase):
    def test_owners_joined_one_after_another_are_never_refused_and_leave_nothing_behind(self):
        run, result = run_child("owners_in_a_row")
        self.assertEqual(run.returncode, 0, run.stderr[-3000:])
        self.assertIsNotNone(result, run.stderr[-3000:])
        self.assertEqual(result["refusals"], [], "a joined owner is never in the way of the next one")
        sizes = result["sizes"]
        settled, last = sizes[SETTLED - 1], sizes[-1]
        report = "\n".join(f"after owner {n}: {mib:.1f} MiB, {threads} threads" for n, mib, threads in sizes)
        self.assertLessEqual(last[1] - settled[1], MOST_GROWTH_MIB, report)
        self.assertLessEqual(last[2] - settled[2], MOST_MORE_THREADS, report)
        ended_lines = run.stderr.count("which owned the engine, has ended with its window open")
        self.assertEqual(ended_lines, OWNERS - 1, "each takeover says so once")


class OwnerFork(unittest.TestCase):
    """What an owner thread does as it ends is its own: the copy of it in a
    forked child does none of it (it would release the parent's GL context,
    and in a window speak on the parent's X connection)."""

    def test_a_forked_child_that_ends_leaves_the_owners_window_and_context_alone(self):
        sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
        from xserver import XServer
        with XServer() as server:
            for display in (None, server.display):
                with self.subTest(display=display or "headless"):
                    run, result = run_child("fork_of_the_owner", timeout=120, display=display)
                    self.assertEqual(run.returncode, 0, run.stderr[-3000:])
                    self.assertEqual(result, {"opened": 1, "child exit": 0, "shut down": [0, 0], "closed": 0},
                                     run.stderr[-3000:])
                    self.assertNotIn("X server", run.stderr)


class OwnerRefusals(unittest.TestCase):
    def test_every_refusal_counts_and_raises_line_or_not(self):
        run, result = run_child("refusals_of_another_thread")
        self.assertEqual(run.returncode, 0, run.stderr[-3000:])
        self.assertIsNotNone(result, run.stderr[-3000:])
        self.assertEqual(result["counts"], [[0, 1], [0, 2], [0, 3], [0, 4], [0, 5]])
        self.assertEqual(result["raised"], ["Refused cvSetObjPos"] * 3)
        # The line itself: once per function and thread.
        self.assertEqual(run.stderr.count("cvSetObjPos: refused: called on thread "), 1, run.stderr)
        self.assertEqual(run.stderr.count("cvSimulationStep: refused: called on thread "), 1, run.stderr)


def child_fork_of_the_owner():
    """The owner thread forks with its GL context current; the child ends
    normally (exit, which ends the child's copy of the thread): the parent
    draws on in its window."""
    import corvane
    opened = corvane.init_corvane_engine()

    def frames():
        for _ in range(3):
            corvane.begin_scene()
            corvane.draw_ground()
            corvane.draw_objs()
            corvane.render()
        return corvane.is_shutdown()

    before = frames()
    child = os.fork()
    if child == 0:
        sys.exit(0)
    _, status = os.waitpid(child, 0)
    after = frames()
    return {"opened": opened, "child exit": status, "shut down": [before, after], "closed": corvane.shutdown()}


CHILDREN = {"owners_in_a_row": child_owners_in_a_row, "refusals_of_another_thread": child_refusals_of_another_thread,
            "fork_of_the_owner": child_fork_of_the_owner}


def main():
    global LIBRARY
    if len(sys.argv) == 3 and sys.argv[1] == "--child":
        result = CHILDREN[sys.argv[2]]()
        print("RESULT " + json.dumps(result), file=sys.stderr, flush=True)
        return 0
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--library", required=True)
    known, rest = parser.parse_known_args()
    LIBRARY = os.path.abspath(known.library)
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
