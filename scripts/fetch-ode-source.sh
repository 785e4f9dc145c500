#!/usr/bin/env bash
# Fetches ODE's Debian source package at the version pinned in
# scripts/ode-source.sha256, checks every file against its SHA-256 there,
# and unpacks it; prints the unpacked folder on standard output.
#
# Usage: scripts/fetch-ode-source.sh DIR
#   DIR/download  the package's files (.dsc, .orig.tar.gz, .debian.tar.xz)
#   DIR/ode-X.Y.Z the unpacked source, reused only while its stamp names the
#                 same pinned files
#
# apt-get source needs a deb-src entry: when apt has none, one is added
# beside each Debian entry it has (the same URIs, suites and components),
# from a deb822 debian.sources or a one-line sources.list. Called by
# scripts/prepare-ode.sh, which keeps the source in the engine's cache.
# Anything that stops the fetch (no network, the version gone from the
# archive, a file that differs from its pinned sum) ends the script with one
# line on standard error that says what is wrong and what to do; apt's own
# output goes to DIR/fetch.log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pin="$root/scripts/ode-source.sha256"
if [ "$#" -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
download="$dir/download"
log="$dir/fetch.log"
me="fetch-ode-source"

version="$(sed -n 's/^# version \(.*\)$/\1/p' "$pin")"
upstream="${version#*:}"
upstream="${upstream%-*}"
source_dir="$dir/ode-$upstream"
sums="$(grep -v '^#' "$pin")"
stamp_text="$(printf '%s\n%s\n' "$version" "$sums")"
dsc="ode_${version#*:}.dsc"
if [ -z "$version" ] || ! printf '%s\n' "$sums" | grep -q "  $dsc\$"; then
  echo "$me: $pin is inconsistent: its version line (${version:-missing}) must name the .dsc that its sums list; fix the pin" >&2
  exit 1
fi

if [ -f "$source_dir/.corvane-pinned" ] && [ "$(cat "$source_dir/.corvane-pinned")" = "$stamp_text" ] &&
  [ -f "$source_dir/CMakeLists.txt" ]; then
  echo "$source_dir"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

files_match() {
  [ -d "$download" ] && (cd "$download" && printf '%s\n' "$sums" | sha256sum --check --strict --quiet >>"$log" 2>&1)
}

have_deb_src() {
  grep -rqsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/
}

: >"$log"
if ! files_match; then
  if ! have_deb_src; then
    # A deb-src entry beside each Debian entry apt has: from the deb822 list
    # of a standard install, or from the one-line /etc/apt/sources.list that
    # debootstrap writes.
    list=/etc/apt/sources.list.d/debian.sources
    if [ -f "$list" ]; then
      echo "$me: adding deb-src entries derived from $list" >&2
      sed -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$list" |
        "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    elif grep -qsE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
      echo "$me: adding deb-src lines derived from /etc/apt/sources.list" >&2
      sed -nE 's/^[[:space:]]*deb([[:space:]].*)$/deb-src\1/p' /etc/apt/sources.list |
        "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    else
      echo "$me: apt has no deb-src entry and no Debian entry to derive one from ($list, /etc/apt/sources.list): add a deb-src line for Debian 12 (bookworm) to /etc/apt/sources.list and run again" >&2
      exit 1
    fi
    "${sudo_cmd[@]}" apt-get update -qq >>"$log" 2>&1 || true
  fi
  rm -rf "$download"
  mkdir -p "$download"
  echo "$me: fetching ODE $version (Debian's source package)" >&2
  fetch() { (cd "$download" && apt-get source --download-only "ode=$version" >>"$log" 2>&1); }
  if ! fetch; then
    # The index may predate the deb-src entry, or this version.
    "${sudo_cmd[@]}" apt-get update -qq >>"$log" 2>&1 || true
    if ! fetch; then
      if grep -qE 'Temporary failure resolving|Could not resolve|Failed to fetch|Could not connect|Network is unreachable' "$log"; then
        echo "$me: cannot download ODE $version from Debian's archive (offline?): connect this machine to the network and run again, or put the files named in $pin into $download (details: $log)" >&2
      elif ! apt-cache showsrc ode 2>/dev/null | grep -qx "Version: $version"; then
        offered="$(apt-cache showsrc ode 2>/dev/null | sed -n 's/^Version: //p' | paste -sd ' ')"
        echo "$me: apt offers no source package ode $version (it offers: ${offered:-none}): check that apt's sources are Debian 12 (bookworm) with deb-src, or move the pin in $pin to an offered version with its sums (details: $log)" >&2
      else
        echo "$me: apt-get source ode=$version failed: see $log, fix what it says and run again" >&2
      fi
      exit 1
    fi
  fi
  if ! files_match; then
    echo "$me: the downloaded ODE $version does not match the SHA-256 sums pinned in $pin: delete $download and run again; if it still differs, the archive's package changed: check it before updating the pin (details: $log)" >&2
    exit 1
  fi
fi

# dpkg-source checks the files against the .dsc's own sums as it unpacks.
rm -rf "$source_dir" "$source_dir.partial"
if ! dpkg-source -x "$download/$dsc" "$source_dir.partial" >>"$log" 2>&1; then
  rm -rf "$source_dir.partial"
  echo "$me: dpkg-source could not unpack ODE $version: see $log; install dpkg-dev if it is missing, and run again" >&2
  exit 1
fi
printf '%s\n' "$stamp_text" >"$source_dir.partial/.corvane-pinned"
mv "$source_dir.partial" "$source_dir"
echo "$source_dir"
