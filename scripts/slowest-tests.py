#!/usr/bin/env python3
"""The slowest tests of a build folder's last ctest run, against their timeouts.

    scripts/slowest-tests.py BUILD_DIR [--count N] [--default-timeout S]

Reads the times from BUILD_DIR/Testing/Temporary/LastTest.log (the last
`ctest` run in that folder) and each test's timeout from
`ctest --show-only=json-v1`; a test without a TIMEOUT property has the
default: the execution timeout of CMakePresets.json's test preset for that
folder (where no preset names the folder, the one all test presets share;
--default-timeout S gives it instead). Prints the N tests that used the
largest share of their timeout, with the machine's load average as it
prints (just after the run), so that a test near its limit is seen before
it fails on a busier machine.
"""
import argparse
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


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


def preset_timeout(build_dir):
    """The execution timeout of the test preset whose configure preset
    builds in `build_dir`, else the one every test preset has; None when
    neither is known."""
    with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as presets_file:
        presets = json.load(presets_file)
    folders = {preset["name"]: os.path.realpath(preset["binaryDir"].replace("${sourceDir}", ROOT))
               for preset in presets.get("configurePresets", []) if "binaryDir" in preset}
    timeouts = {}
    for preset in presets.get("testPresets", []):
        timeout = preset.get("execution", {}).get("timeout")
        if timeout is not None:
            timeouts.setdefault(folders.get(preset.get("configurePreset")), set()).add(float(timeout))
    mine = timeouts.get(os.path.realpath(build_dir), set())
    every = set().union(*timeouts.values())
    for known in (mine, every):
        if len(known) == 1:
            return known.pop()
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--default-timeout", type=float)
    args = parser.parse_args()
    if args.default_timeout is None:
        args.default_timeout = preset_timeout(args.build_dir)
        if args.default_timeout is None:
            parser.error(f"no test preset gives the timeout of {args.build_dir}: give --default-timeout")

    log_path = os.path.join(args.build_dir, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(log_path):
        print(f"slowest-tests: no test run on record in {args.build_dir}", file=sys.stderr)
        return 1
    times = test_times(log_path)
    # ctest's listing writes a log of its own over the run's: the run's is
    # put back, for the next reader.
    with open(log_path, "rb") as log:
        run_log = log.read()
    try:
        timeouts = test_timeouts(args.build_dir, args.default_timeout)
    finally:
        with open(log_path, "wb") as log:
            log.write(run_log)
    limits = {name: timeouts.get(name, args.default_timeout) for name in times}
    rows = sorted(((seconds / limits[name], seconds, limits[name], name) for name, seconds in times.items()),
                  reverse=True)
    with open("/proc/loadavg", encoding="ascii") as loadavg:
        load = " ".join(loadavg.read().split()[:3])
    print(f"slowest tests of {os.path.normpath(args.build_dir)} "
          f"({len(times)} run, {sum(times.values()):.0f} s in all; load now {load}):")
    for share, seconds, timeout, name in rows[:args.count]:
        print(f"  {seconds:7.1f} s of {timeout:5.0f} s ({100 * share:4.1f} %)  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
