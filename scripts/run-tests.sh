#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the suite there too; last the Windows pass (scripts/test-windows.sh: the
# MinGW-w64 builds, their static checks and their tests under Wine).
# The builds and test selections are CMakePresets.json's: default (build/),
# sanitize (build-sanitize/); tests are selected by their labels.
# CORVANE_SKIP_SANITIZE=1 leaves the second pass out, CORVANE_SKIP_WINDOWS=1
# the Windows pass.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
# Each pass's time, for the log.
took() { echo "time of the $1: $((SECONDS - pass_start)) s" >&2; pass_start=$SECONDS; }
pass_start=$SECONDS

scripts/install-deps.sh
scripts/prepare-ode.sh linux >/dev/null
took "set-up (packages, ODE)"
cmake --preset default
cmake --build --preset default -j"$jobs"
# Everything but the slow measurements (label slow: the hour-long fuzz run;
# `ctest --test-dir build -L slow` runs them).
ctest --preset default -j"$jobs"
# The tests nearest their timeouts, for the log (a test near its limit here
# fails first on a busier machine).
scripts/slowest-tests.py build >&2
took "first pass (configure, build, the suite)"

windows_pass() {
  if [ "${CORVANE_SKIP_WINDOWS:-0}" != "1" ]; then
    echo "== the Windows build: static checks and tests under Wine ==" >&2
    scripts/test-windows.sh
    scripts/slowest-tests.py build-windows/x86_64/build --count 5 >&2 || true
    scripts/slowest-tests.py build-windows/i686/build --count 5 >&2 || true
    took "Windows pass"
  fi
}

if [ "${CORVANE_SKIP_SANITIZE:-0}" = "1" ]; then
  windows_pass
  exit 0
fi

echo "== the same suite under AddressSanitizer and UndefinedBehaviorSanitizer ==" >&2
# Unoptimised: it builds in a fraction of the time, and the sanitizers'
# reports point at the exact line. ODE is the same static library as the
# first pass's, outside the sanitizers' view (as Debian's shared one would
# be).
cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"

# Every report ends the process with a failure; leaks are checked at exit,
# with the third-party libraries' own leaks (Mesa, SDL, X11, ...) suppressed
# by library name.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The sanitize preset leaves out, by label, what only the first pass runs:
# needs-runpath (programs that find the library by their run path, which
# under AddressSanitizer is the runtime's own, and programs built without the
# sanitizers against it), forked-box (SDL's message box shown from a forked
# child, which in a sanitized process now and then returns without showing
# it), host-python (run next), packaging (pip, nothing sanitized), mixed-host
# (C and Python or Mono hosts in one test: the runtime cannot come first in
# all of them), long (they watch the resident size, which the sanitizers'
# bookkeeping swamps) and slow.
ctest --preset sanitize -j"$jobs"
scripts/slowest-tests.py build-sanitize >&2
# The library in a Python interpreter: the runtime preloaded; the
# interpreter's own allocations are not leak-checked.
LD_PRELOAD="$(gcc -print-file-name=libasan.so)" \
  ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0" \
  ctest --preset sanitize-hosted -j"$jobs"
took "sanitizer pass"

windows_pass
