#!/usr/bin/env bash
# The Windows pass: builds the Windows deliverables (scripts/build-windows.sh,
# the presets mingw-i686 and mingw-x86_64, with their checks) and runs the
# checks through ctest: `ctest --preset mingw-x86_64`, then
# `ctest --preset mingw-i686` (tests/windows/Checks.cmake registers them).
#
#   static   the 32-bit CorvaneEngine.dll: names, ordinals, stdcall returns
#            and imports (objdump); CV01.exe imports only system DLLs; the
#            README's C quick start linked with each import library (MinGW
#            and MSVC) for both architectures; the release zips' contents;
#            a second build of the 32-bit release, from a copy of the
#            sources into a fresh folder, gives the same zip byte for byte;
#            the bindings agree with the description and the DLL's exports
#   wine     the 64-bit twin under wine64 on its own Xvfb: the engine's unit
#            tests on the scripted platform double, the Win32 backend's own
#            tests against the system, the exports by ordinal, threads
#            made with CreateThread, a host with exceptions unmasked,
#            a frame read back and counted by colour (windowed, and
#            fullscreen in a Wine virtual desktop), the extensions (poses,
#            the frame read back and saved), one whole CV01.exe session
#            driven with xdotool, CV01.exe started from a console and
#            without its DLL, the demo's schedule giving the same pile, bit
#            for bit, as the Linux build, VB6's and Delphi's x87 control
#            words, and the quick start run
#   wine32   the 32-bit deliverable under 32-bit Wine (WoW64): the same
#            checks, the exports also called with the stack misaligned by 4,
#            8 and 12 bytes. On every machine: natively where it executes
#            32-bit x86 code, else emulated: qemu-i386 (qemu-user from
#            Debian 12's backports) registered as the handler of i386
#            programs for these checks alone (scripts/i386-route.sh finds
#            the route, scripts/i386-emulated.sh emulates). One line says
#            which route it took; where neither works, the 32-bit checks
#            fail and that line says why. The pass installs what it needs
#            (the i386 architecture, wine32:i386, 32-bit GL and Mesa,
#            qemu-user). CORVANE_I386_ROUTE=emulated takes the emulated
#            route on a machine that runs i386 natively too (=native: that
#            route only). qemu-i386 never raises unmasked floating-point
#            exceptions: there host_fp_state and host_callers_stack_and_x87
#            (and the unit test HostFpState.UnmaskedExceptionsRunTheDemoSchedule)
#            prove the hand-back of the host's state, not that no call
#            traps; the two programs say so themselves, the summary for all
#            three.
#
# CORVANE_WINDOWS_ONLY=REGEX runs only the checks whose names match (it is
# ctest's -R: CORVANE_WINDOWS_ONLY='^wine32\.cv01_session$'); one check
# alone, on a built tree: ctest --preset mingw-x86_64 -R wine.cv01_session.
# Prints ctest's report of each build, then one PASS/FAIL line per check
# and a summary line; exits 1 when any check failed. Each build's Wine
# prefix lives in its build folder (build-windows/<target>/build/wineprefix),
# made by its first session (again when 32-bit Wine came after it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${CORVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
export CORVANE_WINDOWS_BUILD_DIR="$out"
started="$(date +%s)"

"$root/scripts/install-deps.sh" wine64 xvfb xdotool x11-utils python3 clang lld llvm

# ---- Can this machine run the 32-bit deliverable? ------------------------------------
# The probe lies in the build folder because /tmp may be mounted noexec.
# The route is found again, the same way, by the 32-bit checks' session.
i386_route=""
if route_answer="$("$root/scripts/i386-route.sh" "$out" --install)"; then
  i386_route="$(head -n 1 <<<"$route_answer")"
fi
i386_line="$(sed -n 2p <<<"$route_answer")"
echo "$i386_line" >&2

# 32-bit Wine with 32-bit GL. Wine alone, without apt's recommends
# (install-deps.sh installs none), has no 32-bit OpenGL ("Can't Find A
# Suitable PixelFormat."): Mesa's GL and drivers are named.
if [ -n "$i386_route" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "test-windows: adding the i386 architecture for 32-bit Wine" >&2
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
      sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "$root/scripts/install-deps.sh" wine32:i386 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
fi

# ODE for each target (scripts/prepare-ode.sh), the builds and their checks.
"$root/scripts/build-windows.sh" --with-tests
built="$(date +%s)"

# ---- The checks: ctest, one build after the other ------------------------------------
# Each build's checks run in a Wine session of their own (a private Xvfb,
# the prefix, one wineserver; the fixture wine_session), on the preset's
# jobs: the checks that use the display one at a time, the rest beside them.
selection=()
if [ -n "${CORVANE_WINDOWS_ONLY:-}" ]; then
  selection=(-R "$CORVANE_WINDOWS_ONLY")
fi
failed=0
# run_checks TARGET: ctest of that build; its results in $out/TARGET/checks.xml.
run_checks() {
  local target="$1" folder=()
  if [ "$out" != "$root/build-windows" ]; then
    folder=(--test-dir "$out/$target/build")
  fi
  echo "== ctest --preset mingw-$target ${selection[*]}" >&2
  rm -f "$out/$target/checks.xml"
  if ! (cd "$root" && ctest --preset "mingw-$target" "${folder[@]}" "${selection[@]}" \
    --output-junit "$out/$target/checks.xml" >&2); then
    failed=1
  fi
}
run_checks x86_64
wine64_finished="$(date +%s)"
run_checks i686
finished="$(date +%s)"

# ---- The summary -----------------------------------------------------------------------
echo "== Windows pass: build $((built - started)) s, checks $((finished - built)) s" \
  "(64-bit Wine done after $((wine64_finished - built)) s)" >&2
echo "$i386_line"
if [ "$i386_route" = emulated ]; then
  echo "wine32: qemu-i386 raises no unmasked floating-point exception: host_fp_state, host_callers_stack_and_x87" \
    "and the unit test HostFpState.UnmaskedExceptionsRunTheDemoSchedule prove the host's state handed back, not" \
    "that no call traps"
fi
# One line per check from ctest's reports (the sessions' fixtures left out).
results="$(python3 - "$out/x86_64/checks.xml" "$out/i686/checks.xml" <<'PYTHON'
import os
import sys
import xml.etree.ElementTree as ElementTree

for report in sys.argv[1:]:
    if not os.path.exists(report):
        continue
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        name, seconds = case.get("name"), round(float(case.get("time") or 0))
        if ".session." in name:
            continue
        if case.get("status") == "run":
            print(f"PASS {name} ({seconds} s)")
        elif case.get("status") == "fail":
            print(f"FAIL {name} ({seconds} s)")
        else:
            print(f"FAIL {name} (not run: {case.get('status')})")
PYTHON
)"
if [ -n "$results" ]; then
  printf '%s\n' "$results"
fi
passed=$(grep -c '^PASS' <<<"$results" || true)
failures=$(grep -c '^FAIL' <<<"$results" || true)
if [ "$failures" -gt 0 ]; then
  failed=1
fi
echo "Windows pass: $passed of $((passed + failures)) checks passed in $((finished - started)) s"
echo "windows: $passed passed, $failures failed"
exit "$failed"
