#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DCORVANE_SANITIZE=ON, in build-sanitize/) and runs the suite there too;
# last the Windows pass (scripts/test-windows.sh: the MinGW-w64 build, its
# static checks and its tests under Wine, in build-windows/).
# CORVANE_SKIP_SANITIZE=1 leaves the second pass out, CORVANE_SKIP_WINDOWS=1
# the Windows pass.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"
sanitize_build="${CORVANE_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"
"$root/scripts/prepare-ode.sh" linux >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_DEMO=ON
cmake --build "$build" -j"$jobs"
# Everything but the slow measurements (label "slow": a 2000-box crowd
# followed until it rests, a quarter of an hour; `ctest -L slow` runs them).
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 -LE slow

windows_pass() {
  if [ "${CORVANE_SKIP_WINDOWS:-0}" != "1" ]; then
    echo "== the Windows build: static checks and tests under Wine ==" >&2
    "$root/scripts/test-windows.sh"
  fi
}

if [ "${CORVANE_SKIP_SANITIZE:-0}" = "1" ]; then
  windows_pass
  exit 0
fi

echo "== the same suite under AddressSanitizer and UndefinedBehaviorSanitizer ==" >&2
# Unoptimised: it builds in a fraction of the time, and the sanitizers'
# reports point at the exact line.
# ODE is the first pass's (a static library outside the sanitizers' view,
# as Debian's shared one would be).
cmake -S "$root" -B "$sanitize_build" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_BUILD_TESTS=ON \
  -DCORVANE_BUILD_DEMO=ON -DCORVANE_SANITIZE=ON
cmake --build "$sanitize_build" -j"$jobs"

# Every report ends the process with a failure; leaks are checked at exit,
# with the third-party libraries' own leaks (Mesa, SDL, X11, ...) suppressed
# by library name.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Left out of this pass, and run in the first one only: tests that rely on a
# program's run path to find the library (under AddressSanitizer dlopen is
# called from the sanitizer runtime, whose run path is searched instead), and
# tests that build programs without the sanitizer against the library.
run_path_tests='^(demo\.Cv01RunPath\..*|demo\.e2e\.FormRunsTheEngineAndIsIdleAgain|install\..*)$'
# And the real SDL message box, which SDL shows from a forked child process:
# in a sanitized process it now and then returns without showing the box.
forked_box_tests='^platform\.x11\.X11Platform\.RealMessageBoxesAnswerWithTheButtonPressed$'
# Tests whose process is an interpreter (Python) that loads the sanitized
# library: the sanitizer runtime is preloaded, and the interpreter's own
# allocations are not leak-checked.
hosted_tests='^(library\.ctypes_caller|library\.threads_caller|python\..*)$'
# And the packaging of the Python binding (pip into a fresh environment),
# which builds nothing that the sanitizers look at.
packaging_tests='^python\.PipInstall$'
# And tests whose hosts are interpreters or runtimes besides the C ones
# (Python callers inside the X-server and message-box tests, Mono for the C#
# binding) next to C callers in one test, and the README's examples, built
# without the sanitizer and run by C and Python: the sanitizer runtime cannot
# come first in them; the first pass runs them.
mixed_host_tests='^(e2e\.x_server_faults|e2e\.message_boxes|bindings\.CSharpCallsTheLibrary|readme\..*)$'

# And the long runs (label "long"): they watch the resident size, which the
# sanitizers' own bookkeeping swamps, and unoptimised they would take many
# minutes; the first pass runs them.
ctest --test-dir "$sanitize_build" --output-on-failure -j"$jobs" --timeout 600 -LE 'long|slow' \
  -E "$run_path_tests|$forked_box_tests|$hosted_tests|$packaging_tests|$mixed_host_tests"
LD_PRELOAD="$(gcc -print-file-name=libasan.so)" \
  ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0" \
  ctest --test-dir "$sanitize_build" --output-on-failure -j"$jobs" --timeout 600 -R "$hosted_tests" -E "$packaging_tests"

windows_pass
