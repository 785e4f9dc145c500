#!/usr/bin/env bash
# Installs what the demo needs and is missing, builds the engine and the
# demo, and runs CV01. Arguments are passed to CV01 (for example: --press 1,
# a whole run without the form, which also works without a display).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh" demo
# A first build here leaves the tests out (their packages come with
# scripts/run-tests.sh); a build folder made before keeps its settings.
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_DEMO=ON)
if [ ! -f "$build/CMakeCache.txt" ]; then
  options+=(-DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_PICTURE=OFF)
fi
cmake -S "$root" -B "$build" "${options[@]}"
cmake --build "$build" -j"$(nproc)" --target CorvaneEngine CV01
# CV01's line about a missing display names this script.
export CV01_COMMAND="${CV01_COMMAND:-$0}"
exec "$build/demo/CV01" "$@"
