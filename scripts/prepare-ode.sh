#!/usr/bin/env bash
# Prepares ODE for the engine's builds: fetches Debian's source package at the
# version pinned in scripts/ode-source.sha256 (scripts/fetch-ode-source.sh,
# which checks every file against its sum), and builds it once per target as
# cmake/OdeOptions.cmake says (static, single precision) into a cache shared
# by every build folder of that target. Configuring the project only reads
# that cache (cmake/OdeCache.cmake): it fetches and builds nothing.
#
# Usage: scripts/prepare-ode.sh [TARGET...]   (default: linux)
#   linux          the system's compiler
#   mingw-i686     MinGW-w64, 32-bit Windows (cmake/toolchains/mingw-i686.cmake)
#   mingw-x86_64   MinGW-w64, 64-bit Windows
# Prints, one a line, the install folder of each target's ODE (with ODE's
# licence in share/doc/ode/LICENSE-BSD.TXT).
#
# The cache: CORVANE_CACHE_DIR, else $XDG_CACHE_HOME/corvane-engine, else
# ~/.cache/corvane-engine. In it, ode/source/ holds the fetched and unpacked
# source and ode/<target>-<key>/ each build, where <key> is made from the pin,
# the options and the toolchain file, so a change of any of them gives a
# build of its own. Two runs at once wait for each other (a lock in ode/).
# The folders of the source and of the build are written as "ode-source" and
# "ode-build" into the objects (__FILE__ in ODE's checks, debug information):
# ODE's objects are the same, byte for byte, wherever the cache lies.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
me="prepare-ode"
cache="${CORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane-engine}"
pin="$root/scripts/ode-source.sha256"
options="$root/cmake/OdeOptions.cmake"

targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(linux)

# toolchain_files TARGET: the files besides the pin and the options that
# decide how TARGET's ODE is built (none for the system's compiler).
toolchain_files() {
  case "$1" in
    linux) ;;
    mingw-i686 | mingw-x86_64)
      echo "$root/cmake/toolchains/mingw-common.cmake"
      echo "$root/cmake/toolchains/$1.cmake"
      ;;
    *)
      echo "$me: unknown target $1 (linux, mingw-i686 or mingw-x86_64)" >&2
      return 2
      ;;
  esac
}

# key TARGET: the first 16 hex digits of the SHA-256 of the pin, the options
# and the target's toolchain files, read one after the other (the same
# reckoning as cmake/OdeCache.cmake's).
key() {
  local files
  files="$(toolchain_files "$1")" || return 2
  # shellcheck disable=SC2086 # one path a line, none with blanks
  cat "$pin" "$options" $files | sha256sum | cut -c1-16
}

for target in "${targets[@]}"; do
  key "$target" >/dev/null
done

mkdir -p "$cache/ode"
exec 9>"$cache/ode/.lock"
flock 9

# ODE's BSD-style licence, which every binary that links it in must carry,
# beside each build: share/doc/ode/LICENSE-BSD.TXT in its install folder.
licence="share/doc/ode/LICENSE-BSD.TXT"

source_dir=""
for target in "${targets[@]}"; do
  prefix="$cache/ode/$target-$(key "$target")"
  if [ -f "$prefix/.prepared" ]; then
    # A build prepared before the licence was kept beside it gets it now.
    if [ ! -f "$prefix/install/$licence" ]; then
      if [ -z "$source_dir" ]; then
        source_dir="$("$root/scripts/fetch-ode-source.sh" "$cache/ode/source")"
      fi
      install -D -m 644 "$source_dir/LICENSE-BSD.TXT" "$prefix/install/$licence"
    fi
    echo "$prefix/install"
    continue
  fi
  if [ -z "$source_dir" ]; then
    source_dir="$("$root/scripts/fetch-ode-source.sh" "$cache/ode/source")"
  fi
  echo "$me: building $(basename "$source_dir") for $target (static, single precision) into $prefix" >&2
  rm -rf "$prefix"
  work="$prefix.partial"
  rm -rf "$work"
  mkdir -p "$work"
  maps="-ffile-prefix-map=$source_dir=ode-source -ffile-prefix-map=$work/build=ode-build"
  # The maps through CFLAGS and CXXFLAGS, which CMake adds to the toolchain
  # file's flags (a CMAKE_C_FLAGS given here would replace them: the 32-bit
  # build's -msse2 -mfpmath=sse and its stack assumption would be lost).
  export CFLAGS="$maps" CXXFLAGS="$maps"
  configure=(cmake -S "$source_dir" -B "$work/build" -C "$options" -DCMAKE_INSTALL_PREFIX="$work/install")
  if [ "$target" != linux ]; then
    configure+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$target.cmake")
  fi
  if command -v ccache >/dev/null 2>&1; then
    configure+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  log="$work/build.log"
  began="$(date +%s)"
  if ! { "${configure[@]}" && cmake --build "$work/build" --parallel "$(nproc)" &&
    cmake --install "$work/build"; } >"$log" 2>&1; then
    echo "$me: building ODE for $target failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  install -D -m 644 "$source_dir/LICENSE-BSD.TXT" "$work/install/$licence"
  # The build tree is not needed once installed; the log stays beside it.
  rm -rf "$work/build"
  printf 'ODE %s for %s, options key %s, built in %s s on %s\n' "$(basename "$source_dir")" "$target" \
    "$(key "$target")" "$(($(date +%s) - began))" "$(date -u +%Y-%m-%dT%H:%M:%SZ)" >"$work/.prepared"
  mv "$work" "$prefix"
  echo "$me: $(cat "$prefix/.prepared")" >&2
  echo "$prefix/install"
done
