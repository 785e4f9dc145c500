#!/usr/bin/env bash
# Draws the README picture: the engine, headless, on a fixed scene of boxes,
# spheres and capsules piled with their shadows, read back with glReadPixels
# and written as a PNG through libpng.
#
#   scripts/make-picture.sh [OUTPUT.png]         (default docs/images/scene.png)
#   scripts/make-picture.sh --program EXE OUTPUT.png
#
# Without --program the picture program is built first in the build folder
# (CORVANE_BUILD_DIR, default build/). The engine's trace on standard output
# is dropped.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"

program=""
if [ "${1:-}" = "--program" ]; then
  program="${2:?--program needs a path}"
  shift 2
fi
output="${1:-$root/docs/images/scene.png}"

if [ -z "$program" ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -DCORVANE_BUILD_PICTURE=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target corvane_scene_picture
  program="$build/scripts/picture/corvane_scene_picture"
fi

mkdir -p "$(dirname "$output")"
"$program" "$output" >/dev/null
