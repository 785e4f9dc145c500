#!/usr/bin/env bash
# The 32-bit release built again, everything from the start (ODE included,
# in a cache of its own), from a copy of the sources in another folder,
# without ccache (a hit would bring back an object of the first folder),
# packed, and compared with the first build's zip: a path of the builder's
# folder left in any object makes the zips differ. Only what the zip holds
# is built (no tests).
#
# Usage: release_zip_again.sh SOURCE FIRST_BUILD FOLDER
#   SOURCE       the source tree (its git files, committed or not, are copied)
#   FIRST_BUILD  the mingw-i686 build folder whose package/ holds the zip
#   FOLDER       the second build's folder (made again; removed when the zips agree)
set -euo pipefail
if [ "$#" -ne 3 ]; then
  echo "usage: $0 SOURCE FIRST_BUILD FOLDER" >&2
  exit 2
fi
root="$1" first_build="$2" again="$3"
cache="${CORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane-engine}"
rm -rf "$again"
mkdir -p "$again/src" "$again/cache/ode/source"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
  tar -xf - -C "$again/src"
# ODE's pinned source package as downloaded (checked again by its sums).
cp -r "$cache/ode/source/download" "$again/cache/ode/source/"
export CCACHE_DISABLE=1
prefix="$(CORVANE_CACHE_DIR="$again/cache" "$again/src/scripts/prepare-ode.sh" mingw-i686)"
# The release's configuration (the copy's mingw-i686 preset, as
# scripts/build-windows.sh configures it), and the same time for the zip's
# entries as the first build took.
(cd "$again/src" &&
  SOURCE_DATE_EPOCH="$(sed -n 's/^set(CPACK_CORVANE_SOURCE_DATE_EPOCH "\(.*\)")$/\1/p' \
    "$first_build/CPackConfig.cmake")" \
  cmake --preset mingw-i686 -B "$again/build" -DCORVANE_WINDOWS_ODE_PREFIX="$prefix" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$again/bin" -DCORVANE_CCACHE=OFF -DCORVANE_BUILD_TESTS=OFF)
cmake --build "$again/build" -j2
(cd "$again/build" && cpack -G ZIP)
first="$(echo "$first_build/package/"CorvaneEngine-*.zip)"
second="$(echo "$again/build/package/"CorvaneEngine-*.zip)"
if cmp "$first" "$second"; then
  echo "release_zip_again: $(basename "$second") is the same, byte for byte, built again from $again"
  rm -rf "$again"
  exit 0
fi
echo "release_zip_again: the zips differ; the second is kept in $again"
exit 1
