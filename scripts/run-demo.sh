#!/usr/bin/env bash
# Installs what is missing, builds the engine and the demo, and runs CV01.
# Arguments are passed to CV01 (for example: --press 1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_DEMO=ON
cmake --build "$build" -j"$(nproc)" --target CorvaneEngine CV01
exec "$build/demo/CV01" "$@"
