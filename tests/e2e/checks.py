"""Checks that print one line each ("ok" or "FAIL", with the detail of a
failure indented below it) and keep going, so that one run of an end-to-end
test shows every check; `finish` prints the summary and exits 1 when any
failed."""
import sys

failures = []


def check(condition, what, detail=""):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition and detail:
        print("     " + detail.replace("\n", "\n     "), flush=True)
    if not condition:
        failures.append(what)


def finish(name):
    print(name + ":", "all checks passed" if not failures else f"{len(failures)} check(s) failed")
    sys.exit(1 if failures else 0)
