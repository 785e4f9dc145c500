#!/usr/bin/env bash
# Cross-builds the Windows deliverables with MinGW-w64 on Debian:
#
#   build-windows/i686/bin/CorvaneEngine.dll, CV01.exe    32-bit, the deliverable
#   build-windows/x86_64/bin/CorvaneEngine.dll, CV01.exe  64-bit twin (runs under wine64)
#   build-windows/<target>/build/engine/CorvaneEngine.dll.a, CorvaneEngine.lib
#                         the import libraries for MinGW and MSVC
#   build-windows/<target>/build/package/CorvaneEngine-<version>-win32.zip, -win64.zip
#                         the release (cmake --install's tree, zipped by CPack)
#
# The binaries are stripped, with their debug information beside them
# (CorvaneEngine.dll.debug, CV01.exe.debug), and are the same, byte for byte,
# from every build of the same sources (SOURCE_DATE_EPOCH: the time of the
# last commit unless set).
#
# ODE comes from Debian's own source package at the version pinned in
# scripts/ode-source.sha256, built once per target with the Linux build's
# options (cmake/OdeOptions.cmake) into the engine's cache by
# scripts/prepare-ode.sh; later runs and other build folders reuse it.
#
# Usage: scripts/build-windows.sh [--with-tests | --ode-only]
#   --ode-only    fetches and builds ODE only
#   --with-tests  also builds the engine's unit tests (GoogleTest from
#                 /usr/src/googletest) and the Windows test programs, for
#                 both targets, and registers the Windows checks
#                 (ctest --preset mingw-i686, mingw-x86_64)
# Each target is configured by its preset of CMakePresets.json (mingw-i686,
# mingw-x86_64), with the folders below $CORVANE_WINDOWS_BUILD_DIR.
# Environment: CORVANE_WINDOWS_BUILD_DIR (default <repo>/build-windows),
#              CORVANE_WINDOWS_TARGETS (default "i686 x86_64"),
#              CORVANE_JOBS (default: the number of processors, at most 2).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${CORVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
targets="${CORVANE_WINDOWS_TARGETS:-i686 x86_64}"
jobs="${CORVANE_JOBS:-$(nproc)}"
if [ "$jobs" -gt 2 ] && [ -z "${CORVANE_JOBS:-}" ]; then
  jobs=2
fi
with_tests=OFF
ode_only=0
for argument in "$@"; do
  case "$argument" in
    --with-tests) with_tests=ON ;;
    --ode-only) ode_only=1 ;;
    *) echo "usage: $0 [--with-tests | --ode-only]" >&2; exit 2 ;;
  esac
done

# llvm: llvm-dlltool, which makes the MSVC import library; MinGW's zlib for
# the PNG files of cvSaveFrame.
packages=(g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 libz-mingw-w64-dev cmake ninja-build dpkg-dev llvm)
if [ "$with_tests" = ON ]; then
  packages+=(googletest)
fi
"$root/scripts/install-deps.sh" "${packages[@]}"

# One time for everything the build stamps (the zip's entries): the last
# commit's, unless given.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)"
fi
export SOURCE_DATE_EPOCH

# ---- Per target: ODE, then the engine and CV01 ---------------------------------

for target in $targets; do
  case "$target" in
    i686 | x86_64) ;;
    *) echo "build-windows: unknown target $target (i686 or x86_64)" >&2; exit 2 ;;
  esac
  prefix="$("$root/scripts/prepare-ode.sh" "mingw-$target")"
  if [ "$ode_only" = 1 ]; then
    continue
  fi

  # The preset mingw-$target (toolchain, release flags, folders), in the
  # folders under $out.
  echo "build-windows: building CorvaneEngine.dll and CV01.exe for $target" >&2
  (cd "$root" && cmake --preset "mingw-$target" -B "$out/$target/build" \
    -DCORVANE_WINDOWS_ODE_PREFIX="$prefix" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$out/$target/bin" \
    -DCORVANE_BUILD_TESTS="$with_tests" >&2)
  cmake --build "$out/$target/build" -j"$jobs" >&2
  (cd "$out/$target/build" && cpack -G ZIP >&2)
  echo "build-windows: $target: $out/$target/bin, $(echo "$out/$target/build/package/"*.zip)" >&2
done
