#!/usr/bin/env bash
# The Windows pass: builds the Windows deliverables (scripts/build-windows.sh)
# and checks them.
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
#            32-bit x86 code (a tiny static i386 program, kept in the build
#            folder, must run), else emulated: qemu-i386 (qemu-user from
#            Debian 12's backports) registered as the handler of i386
#            programs for these checks alone (scripts/i386-emulated.sh). One
#            line says which route it took; where neither works, a failed
#            check says why. The pass installs what it needs (the i386
#            architecture, wine32:i386, 32-bit GL and Mesa, qemu-user).
#            CORVANE_I386_ROUTE=emulated takes the emulated route on a
#            machine that runs i386 natively too (=native: that route only).
#            qemu-i386 never raises unmasked floating-point exceptions: there
#            host_fp_state and host_callers_stack_and_x87 (and the unit test
#            HostFpState.UnmaskedExceptionsRunTheDemoSchedule) prove the
#            hand-back of the host's state, not that no call traps; the two
#            programs say so themselves, the summary for all three.
#
# Prints one PASS/FAIL (or SKIP) line per check and a summary line; exits 1
# when any check failed. The Wine prefix lives in the build folder
# (build-windows/wineprefix) and is made once (again when 32-bit Wine came
# after it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${CORVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
export CORVANE_WINDOWS_BUILD_DIR="$out"
started="$(date +%s)"

"$root/scripts/install-deps.sh" wine64 xvfb xdotool x11-utils python3 clang lld llvm

# ---- Can this machine run the 32-bit deliverable? ------------------------------------
# A static i386 program of 93 bytes that only exits 0 (mov eax,1; xor ebx,ebx;
# int 0x80), written here so that nothing needs building; it lies in the
# build folder because /tmp may be mounted noexec.
mkdir -p "$out"
i386_probe="$out/i386-probe"
printf '%b' '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
  '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
  '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' \
  '\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08' \
  '\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00' \
  '\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$i386_probe"
chmod +x "$i386_probe"

# The route: natively, else emulated (qemu-user 10 from the backports:
# Debian 12's own 7.2 takes minutes to start each 32-bit Wine process).
# i386_route is native or emulated, or empty with i386_failure saying why.
i386_route=""
i386_failure=""
wanted_route="${CORVANE_I386_ROUTE:-}"
native_answer="not tried (CORVANE_I386_ROUTE=emulated)"
if [ "$wanted_route" != emulated ]; then
  if native_answer="$("$i386_probe" 2>&1)"; then
    i386_route=native
    i386_line="wine32 route: native (this machine executes 32-bit x86 programs)"
  else
    native_answer="${native_answer##*: }"
  fi
fi
if [ -z "$i386_route" ] && [ "$wanted_route" != native ]; then
  "$root/scripts/install-deps.sh" qemu-user/bookworm-backports
  if emulated_answer="$("$root/scripts/i386-emulated.sh" "$i386_probe" 2>&1)"; then
    i386_route=emulated
    i386_line="wine32 route: emulated, $(qemu-i386 --version | head -n 1) as the i386 handler of the run's own binfmt_misc (natively: $native_answer)"
  else
    i386_failure="neither natively ($native_answer) nor emulated (${emulated_answer:-the probe failed})"
  fi
elif [ -z "$i386_route" ]; then
  i386_failure="not natively ($native_answer; CORVANE_I386_ROUTE=native)"
fi
if [ -n "$i386_route" ]; then
  echo "$i386_line" >&2
else
  echo "wine32 route: none: this machine runs 32-bit x86 programs $i386_failure" >&2
fi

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

"$root/scripts/build-windows.sh" --with-tests
built="$(date +%s)"

results=()
failed=0
# check NAME COMMAND...: runs the command with its output in the log.
# CORVANE_WINDOWS_ONLY=REGEX runs only the checks whose names match (while
# developing: CORVANE_WINDOWS_ONLY='^wine32\.cv01_session$').
selected() {
  [ -z "${CORVANE_WINDOWS_ONLY:-}" ] || [[ $1 =~ $CORVANE_WINDOWS_ONLY ]]
}
check() {
  local name="$1"
  shift
  local began rc
  if ! selected "$name"; then
    return 0
  fi
  began="$(date +%s)"
  echo "== $name" >&2
  set +e
  "$@" >&2
  rc=$?
  set -e
  if [ "$rc" -eq 0 ]; then
    results+=("PASS $name ($(($(date +%s) - began)) s)")
  else
    results+=("FAIL $name (exit $rc, $(($(date +%s) - began)) s)")
    failed=1
  fi
}

# ---- Static checks of the 32-bit deliverable -------------------------------------
i686_bin="$out/i686/bin"
check static.dll_exports_ordinals_stdcall_imports \
  python3 "$root/tests/windows/check_dll.py" "$i686_bin/CorvaneEngine.dll" \
  i686-w64-mingw32-objdump
check static.cv01_imports_system_dlls_only \
  python3 "$root/tests/windows/check_dll.py" --imports-only "$i686_bin/CV01.exe" i686-w64-mingw32-objdump
for target in i686 x86_64; do
  check "static.quick_start_links_$target" python3 "$root/tests/windows/quick_start.py" --arch "$target" \
    --build "$out/$target/build" --bin "$out/$target/bin"
  check "static.release_zip_$target" python3 "$root/tests/windows/check_package.py" \
    "$(echo "$out/$target/build/package/"CorvaneEngine-*.zip)" "$target-w64-mingw32-objdump"
done
check static.bindings_agree_with_dll python3 "$root/tests/bindings/check_bindings.py" \
  --dll "$i686_bin/CorvaneEngine.dll" --objdump i686-w64-mingw32-objdump

# The 32-bit release built again, everything from the start (ODE
# included, in a cache of its own) from a copy of the sources in another
# folder, without ccache (a hit would bring back an object of the first
# folder), packed, and compared: a path of the builder's folder left in any
# object makes the zips differ.
release_zip_again() {
  local again="$out/i686/again" first second prefix
  local cache="${CORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane-engine}"
  rm -rf "$again"
  mkdir -p "$again/src" "$again/cache/ode/source"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -xf - -C "$again/src"
  # ODE's pinned source package as downloaded (checked again by its sums).
  cp -r "$cache/ode/source/download" "$again/cache/ode/source/"
  export CCACHE_DISABLE=1
  prefix="$(CORVANE_CACHE_DIR="$again/cache" "$again/src/scripts/prepare-ode.sh" mingw-i686)"
  # The same time for the zip's entries as the first build took.
  SOURCE_DATE_EPOCH="$(sed -n 's/^set(CPACK_CORVANE_SOURCE_DATE_EPOCH "\(.*\)")$/\1/p' \
    "$out/i686/build/CPackConfig.cmake")" \
    cmake -S "$again/src" -B "$again/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$again/src/cmake/toolchains/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCORVANE_WINDOWS_ODE_PREFIX="$prefix" -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$again/bin" -DCORVANE_CCACHE=OFF \
    -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_DEMO=ON -DCORVANE_BUILD_BENCH=OFF -DCORVANE_BUILD_PICTURE=OFF
  cmake --build "$again/build" -j2
  (cd "$again/build" && cpack -G ZIP)
  unset CCACHE_DISABLE
  first="$(echo "$out/i686/build/package/"CorvaneEngine-*.zip)"
  second="$(echo "$again/build/package/"CorvaneEngine-*.zip)"
  if cmp "$first" "$second"; then
    echo "release_zip_again: $(basename "$second") is the same, byte for byte, built again from $again"
    rm -rf "$again"
    return 0
  fi
  echo "release_zip_again: the zips differ; the second is kept in $again" >&2
  return 1
}
check static.release_zip_reproducible release_zip_again

# ---- The 64-bit twin under wine64 on Xvfb -------------------------------------------
bin="$out/x86_64/bin"
run_dir="$(mktemp -d)"
xvfb_pid=""
export WINEPREFIX="$out/wineprefix"
export WINEDEBUG=-all
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver
# wine: what starts a program (the loader; on the emulated route, for the
# 32-bit pass, a wrapper that starts it through scripts/i386-emulated.sh);
# WINELOADER stays the loader, which Wine runs for each new process.
wine="$WINELOADER"
emulate=()
if [ "$i386_route" = emulated ]; then
  emulate=("$root/scripts/i386-emulated.sh")
fi
# No Mono or Gecko installer questions while the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="
cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$run_dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$run_dir/display" 2>"$run_dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$run_dir/display" ] && break
  sleep 0.1
done
if [ ! -s "$run_dir/display" ]; then
  echo "test-windows: Xvfb did not start" >&2
  cat "$run_dir/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$run_dir/display")"
export DISPLAY

# One persistent server for the whole pass: every later program starts in a
# fraction of a second.
# A prefix made before 32-bit Wine was installed cannot run 32-bit programs
# (and wineboot -u does not mend it): it is made again.
if [ -n "$i386_route" ] && [ -f "$WINEPREFIX/system.reg" ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  echo "test-windows: the Wine prefix predates 32-bit Wine; making it again" >&2
  rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
"$WINESERVER" -p
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "test-windows: making the Wine prefix $WINEPREFIX" >&2
  # Its 32-bit half too (under emulation: 64-bit programs run as they are).
  timeout 600 "${emulate[@]}" "$WINELOADER" wineboot -i >&2 || true
fi

# The prefix's desktop, up for the whole pass (ended with the server).
start_desktop() {
  (cd "$bin" && exec "$wine" corvane_desktop_keeper.exe >/dev/null 2>&1) &
}
start_desktop

wine_in_bin() {
  (cd "$bin" && timeout "${WINE_TIMEOUT:-300}" "$wine" "$@")
}

# The thread test's boxes (a window left behind by an ended thread) answered No.
thread_owner_answering_no() {
  CORVANE_DIALOG_ANSWER=no wine_in_bin corvane_thread_owner.exe
}

# As on Linux, every box of the unit tests is answered No. One test is left
# out: its death pattern needs POSIX regular expressions, which GoogleTest
# has no support for on Windows; the Windows test FatalReportDeathTest
# checks the same report (and its exit code 3) with simple patterns.
run_unit_tests() {
  CORVANE_DIALOG_ANSWER=no WINE_TIMEOUT=600 wine_in_bin corvane_unit_tests.exe --gtest_brief=1 \
    --gtest_filter=-PhysicsWorldDeathTest.FatalReportShowsItsBoxAndAborts
}

# Plain Xvfb refuses the 640x480 fullscreen mode, so there the census runs
# windowed; inside a Wine virtual desktop the mode is set and the engine
# opens its borderless fullscreen window. A program started by the virtual
# desktop's explorer does not hand its exit code back: its own last line says.
census_in_virtual_desktop() {
  local output
  output="$(wine_in_bin explorer /desktop=corvane,1024x768 corvane_frame_census.exe fullscreen 2>&1)" || true
  printf '%s\n' "$output"
  printf '%s\n' "$output" | grep -q '^frame_census: passed'
}

# The demo's schedule for 200 boxes (tests/windows/SamePiles.cpp) gives the
# same pile, bit for bit, as the Linux build of the same program. The
# Windows run starts in the background with a build's checks and
# same_piles_as_linux waits for it: emulated, it takes minutes of one
# processor (283 s on 2027-01-04, load 12-18 on 15 cores), about as long as
# all the other 32-bit checks together.
pile_pid=""
pile_boxes=200
start_windows_pile() {
  rm -f "$bin/piles-windows.txt"
  (WINE_TIMEOUT=900 wine_in_bin corvane_same_piles.exe piles-windows.txt "$pile_boxes" >/dev/null) &
  pile_pid=$!
}
same_piles_as_linux() {
  local linux_build="${CORVANE_BUILD_DIR:-$root/build}"
  if ! cmake --build "$linux_build" --target corvane_same_piles >&2; then
    echo "test-windows: no Linux build with tests in $linux_build to compare with: run cmake -S . -B build first" >&2
    return 1
  fi
  "$linux_build/tests/hardening/corvane_same_piles" "$run_dir/piles-linux.txt" "$pile_boxes" >/dev/null
  local rc=0
  wait "$pile_pid" || rc=$?
  pile_pid=""
  if [ "$rc" -ne 0 ]; then
    echo "test-windows: corvane_same_piles.exe failed (exit $rc)" >&2
    return 1
  fi
  mv "$bin/piles-windows.txt" "$run_dir/"
  if ! cmp -s "$run_dir/piles-linux.txt" "$run_dir/piles-windows.txt"; then
    echo "test-windows: the piles differ; first differing lines (Linux <, Windows >):" >&2
    diff "$run_dir/piles-linux.txt" "$run_dir/piles-windows.txt" | head -n 4 >&2
    return 1
  fi
  echo "same pile on Linux and Windows: $pile_boxes boxes, $(wc -l <"$run_dir/piles-linux.txt") lines, bit for bit" >&2
}

# The checks both builds take, named PREFIX.NAME, for the build of ARCH in
# $bin, started by $wine.
checks_of_both_builds() {
  local prefix="$1" arch="$2"
  if selected "$prefix.same_piles_as_linux"; then
    start_windows_pile
  fi
  check "$prefix.exports_by_ordinal" wine_in_bin corvane_exports_by_ordinal.exe
  check "$prefix.frame_census_windowed" wine_in_bin corvane_frame_census.exe
  check "$prefix.frame_census_fullscreen" census_in_virtual_desktop
  check "$prefix.unit_tests" run_unit_tests
  check "$prefix.platform_win32_tests" wine_in_bin corvane_platform_win32_tests.exe --gtest_brief=1
  check "$prefix.cv01_session" \
    python3 "$root/tests/windows/cv01_session.py" --bin "$bin" --wine "$wine"
  check "$prefix.quick_start" python3 "$root/tests/windows/quick_start.py" --arch "$arch" \
    --build "$out/$arch/build" --bin "$bin" --run "$wine"
  # On an X server of its own, with a fast key repeat.
  check "$prefix.held_key_at_low_frame_rate" python3 "$root/tests/e2e/held_key_test.py" \
    "$bin/corvane_held_key_driver.exe" --wine "$wine"
  check "$prefix.extensions" wine_in_bin corvane_extensions_check.exe
  check "$prefix.thread_owner" thread_owner_answering_no
  check "$prefix.host_fp_state" wine_in_bin corvane_host_fp_state.exe
  check "$prefix.same_piles_as_linux" same_piles_as_linux
  # Without unix standard streams: Wine hands them to every child otherwise.
  check "$prefix.cv01_console" sh -c 'cd "$1" && timeout 300 "$2" corvane_cv01_console.exe cv01_console.txt >&- 2>&-; rc=$?;
    cat cv01_console.txt; rm -f cv01_console.txt; exit $rc' sh "$bin" "$wine"
}

checks_of_both_builds wine x86_64
check wine.host_callers_x87 wine_in_bin corvane_host_callers.exe x87
wine64_finished="$(date +%s)"

# ---- The 32-bit deliverable under 32-bit Wine ------------------------------------------
if [ -z "$i386_route" ]; then
  results+=("FAIL wine32: the 32-bit pass cannot run: this machine runs 32-bit x86 programs $i386_failure")
  failed=1
else
  bin="$out/i686/bin"
  WINELOADER=/usr/lib/wine/wine
  wine="$WINELOADER"
  if [ "$i386_route" = emulated ]; then
    wine="$out/wine-i386-emulated"
    printf '#!/bin/sh\n# Wine with i386 programs emulated (made by scripts/test-windows.sh).\nexec %q %q "$@"\n' \
      "$root/scripts/i386-emulated.sh" "$WINELOADER" >"$wine"
    chmod +x "$wine"
  fi
  start_desktop
  checks_of_both_builds wine32 i686
  check wine32.host_callers_stack_and_x87 wine_in_bin corvane_host_callers.exe stack x87
fi

finished="$(date +%s)"
echo "== Windows pass: build $((built - started)) s, checks $((finished - built)) s" \
  "(64-bit Wine done after $((wine64_finished - built)) s)" >&2
if [ -n "$i386_route" ]; then
  echo "$i386_line"
fi
if [ "$i386_route" = emulated ]; then
  echo "wine32: qemu-i386 raises no unmasked floating-point exception: host_fp_state, host_callers_stack_and_x87" \
    "and the unit test HostFpState.UnmaskedExceptionsRunTheDemoSchedule prove the host's state handed back, not" \
    "that no call traps"
fi
for line in "${results[@]}"; do
  echo "$line"
done
passed=$(printf '%s\n' "${results[@]}" | grep -c '^PASS' || true)
failures=$(printf '%s\n' "${results[@]}" | grep -c '^FAIL' || true)
echo "Windows pass: $passed of $((passed + failures)) checks passed in $((finished - started)) s"
echo "windows: $passed passed, $failures failed"
exit "$failed"
