#!/usr/bin/env python3
"""The slowest tests of a build folder's last ctest run, against their timeouts.

    scripts/slowest-tests.py BUILD_DIR [--count N] [--default-timeout S]

Reads the times from BUILD_DIR/Testing/Temporary/LastTest.log (the last
`ctest` run in that folder) and each test's timeout from
`ctest --show-only=json-v1`; a test without a TIMEOUT property has the
default (the test presets' execution timeout, 600 s). Prints the N tests
that used the largest share of their timeout, with the machine's load
average when it ran, so that a test near its limit is seen before it fails
on a busier machine.
"""
import argparse
import json
import os
import re
import subprocess
import sys


def test_times(log_path):
    times = {}
    name = None
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            started = re.match(r"^\d+/\d+ Testing: (.+)$", line)
            if started:
                name = started.group(1).strip()
                continue
            took = re.match(r"^Test time =\s*([0-9.]+) sec", line)
            if took and name is not None:
                times[name] = float(took.group(1))
                name = None
    return times


def test_timeouts(build_dir, default):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    timeouts = {}
    for test in json.loads(listing).get("tests", []):
        timeout = default
        for prop in test.get("properties", []):
            if prop.get("name") == "TIMEOUT":
                timeout = float(prop["value"])
        timeouts[test["name"]] = timeout
    return timeouts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--default-timeout", type=float, default=600.0)
    args = parser.parse_args()

    log_path = os.path.join(args.build_dir, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(log_path):
        print(f"slowest-tests: no test run on record in {args.build_dir}", file=sys.stderr)
        return 1
    times = test_times(log_path)
    timeouts = test_timeouts(args.build_dir, args.default_timeout)
    rows = sorted(((seconds / timeouts.get(name, args.default_timeout), seconds, name)
                   for name, seconds in times.items()), reverse=True)
    with open("/proc/loadavg", encoding="ascii") as loadavg:
        load = " ".join(loadavg.read().split()[:3])
    print(f"slowest tests of {os.path.normpath(args.build_dir)} "
          f"({len(times)} run, {sum(times.values()):.0f} s in all; load now {load}):")
    for share, seconds, name in rows[:args.count]:
        timeout = timeouts.get(name, args.default_timeout)
        print(f"  {seconds:7.1f} s of {timeout:5.0f} s ({100 * share:4.1f} %)  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
