#!/usr/bin/env bash
# Installs what the demo needs and is missing, builds the engine and the
# demo, and runs CV01. Arguments are passed to CV01 (for example: --press 1,
# a whole run without the form, which also works without a display).
# --build-only builds and runs nothing: the library for a program of one's
# own, on a machine with or without a display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/install-deps.sh demo
scripts/prepare-ode.sh linux >/dev/null
# A build folder of its own (CMakePresets.json's demo: build-demo/, without
# the tests, whose packages come with scripts/run-tests.sh): build/ stays for
# scripts/run-tests.sh and for building by hand with the defaults.
cmake --preset demo
cmake --build --preset demo -j"$(nproc)"
if [ "${1:-}" = --build-only ]; then
  echo "run-demo.sh: built build-demo/engine/libCorvaneEngine.so and build-demo/demo/CV01"
  exit 0
fi
# CV01's line about a missing display names this script.
export CV01_COMMAND="${CV01_COMMAND:-$0}"
exec build-demo/demo/CV01 "$@"
