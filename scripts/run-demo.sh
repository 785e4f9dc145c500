#!/usr/bin/env bash
# Installs what the demo needs and is missing, builds the engine and the
# demo, and runs CV01. Arguments are passed to CV01 (for example: --press 1,
# a whole run without the form, which also works without a display).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A build folder of its own (build-demo/, or CORVANE_DEMO_BUILD_DIR), set up
# without the tests, whose packages come with scripts/run-tests.sh: build/
# stays for scripts/run-tests.sh and for building by hand with the defaults.
build="${CORVANE_DEMO_BUILD_DIR:-$root/build-demo}"

"$root/scripts/install-deps.sh" demo
"$root/scripts/prepare-ode.sh" linux >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_DEMO=ON \
  -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_PICTURE=OFF
cmake --build "$build" -j"$(nproc)" --target CorvaneEngine CV01
# CV01's line about a missing display names this script.
export CV01_COMMAND="${CV01_COMMAND:-$0}"
exec "$build/demo/CV01" "$@"
