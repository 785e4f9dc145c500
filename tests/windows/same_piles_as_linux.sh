#!/usr/bin/env bash
# The demo's schedule for BOXES boxes (tests/windows/SamePiles.cpp) gives the
# same pile, bit for bit, under Wine as in the Linux build of the same
# program: both run at once, their files are compared.
#
# Usage: same_piles_as_linux.sh LINUX_BUILD WINE_RUN PROGRAM BOXES FOLDER
#   LINUX_BUILD  the Linux build with its tests (CORVANE_BUILD_DIR overrides);
#                its corvane_same_piles is built first
#   WINE_RUN     the Windows build's wine-run; PROGRAM its corvane_same_piles.exe
#   FOLDER       where both files are written (made again)
set -euo pipefail
if [ "$#" -ne 5 ]; then
  echo "usage: $0 LINUX_BUILD WINE_RUN PROGRAM BOXES FOLDER" >&2
  exit 2
fi
linux_build="${CORVANE_BUILD_DIR:-$1}"
wine_run="$2" program="$3" boxes="$4" folder="$5"
rm -rf "$folder"
mkdir -p "$folder"

"$wine_run" "$program" "$folder/piles-windows.txt" "$boxes" >/dev/null &
windows_pid=$!
if ! cmake --build "$linux_build" --target corvane_same_piles; then
  echo "same_piles_as_linux: no Linux build with tests in $linux_build to compare with: run cmake --preset default first"
  wait "$windows_pid" || true
  exit 1
fi
"$linux_build/tests/hardening/corvane_same_piles" "$folder/piles-linux.txt" "$boxes" >/dev/null
rc=0
wait "$windows_pid" || rc=$?
if [ "$rc" -ne 0 ]; then
  echo "same_piles_as_linux: $(basename "$program") failed (exit $rc)"
  exit 1
fi
if ! cmp -s "$folder/piles-linux.txt" "$folder/piles-windows.txt"; then
  echo "same_piles_as_linux: the piles differ; first differing lines (Linux <, Windows >):"
  diff "$folder/piles-linux.txt" "$folder/piles-windows.txt" | head -n 4
  exit 1
fi
echo "same pile on Linux and Windows: $boxes boxes, $(wc -l <"$folder/piles-linux.txt") lines, bit for bit"
rm -rf "$folder"
