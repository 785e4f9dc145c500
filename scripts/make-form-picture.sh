#!/usr/bin/env bash
# Draws the picture of CV01's form, as an X server shows it: CV01 started on
# a private Xvfb and its window read back (scripts/picture/form_picture.py).
#
#   scripts/make-form-picture.sh [OUTPUT.png]      (default docs/images/cv01-form.png)
#
# CV01 and the window reader are built first in the build folder
# (CORVANE_BUILD_DIR, default build/, the tests' folder: the reader is one of
# the end-to-end tests' programs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"
output="${1:-$root/docs/images/cv01-form.png}"

"$root/scripts/install-deps.sh"
"$root/scripts/prepare-ode.sh" linux >/dev/null
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target CV01 window_pixels
mkdir -p "$(dirname "$output")"
python3 "$root/scripts/picture/form_picture.py" --cv01 "$build/demo/CV01" \
  --window-pixels "$build/tests/e2e/window_pixels" "$output"
