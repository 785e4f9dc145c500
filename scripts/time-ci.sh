#!/usr/bin/env bash
# How long CI takes: `.ci/run` (the README's test command) in a fresh clone
# of the current commit, timed, optionally with other builds of the project
# running beside it the whole time.
#
#   scripts/time-ci.sh [--beside N] [--no-ccache] [--keep]
#
# --beside N: N loops, each cloning the project afresh and building its
# default preset from nothing (ccache off), again and again, until CI has
# ended (the "other builds" of a shared machine). --no-ccache: CI's own
# builds compile everything, as on a machine whose ccache is empty (ODE
# still comes from its cache, as scripts/prepare-ode.sh leaves it). --keep leaves the clone and its log
# in place (the folder is printed). Prints the machine, the load average
# over the run (sampled every 30 s), the time of each pass and of the
# whole, and the slowest tests the run's passes printed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
beside=0
keep=0
ccache_off=0
while [ $# -gt 0 ]; do
  case "$1" in
    --beside) beside="$2"; shift 2 ;;
    --no-ccache) ccache_off=1; shift ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--beside N] [--no-ccache] [--keep]" >&2; exit 2 ;;
  esac
done

work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-time-ci.XXXXXX")"
stop="$work/stop"
# The loops beside CI, each in a process group of its own (started with job
# control on), ended with what they are running (a clone, a build).
helpers=()
cleanup() {
  touch "$stop"
  for pid in "${helpers[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  if [ "$keep" = 1 ]; then echo "kept: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

build_beside() {
  local folder="$work/beside$1"
  while [ ! -e "$stop" ]; do
    rm -rf "$folder"
    git clone -q "$root" "$folder" &&
      (cd "$folder" && export CCACHE_DISABLE=1 && cmake --preset default >/dev/null 2>&1 &&
        cmake --build --preset default -j"$(nproc)" >/dev/null 2>&1) || true
  done
}

sample_load() {
  while [ ! -e "$stop" ]; do
    sleep 30
    cut -d' ' -f1 /proc/loadavg >>"$work/load"
  done
}

git clone -q "$root" "$work/ci"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) processors," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), Linux $(uname -r);" \
  "commit $(git -C "$work/ci" rev-parse --short HEAD); $(date -u +%Y-%m-%dT%H:%MZ)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); builds beside: $beside; ccache: $([ "$ccache_off" = 1 ] && echo off || echo on)"
set -m
for n in $(seq 1 "$beside"); do
  build_beside "$n" &
  helpers+=("$!")
done
sample_load &
helpers+=("$!")
set +m

start=$(date +%s)
status=0
(cd "$work/ci" && if [ "$ccache_off" = 1 ]; then export CCACHE_DISABLE=1; fi && CI=true bash .ci/run) >"$work/ci.log" 2>&1 || status=$?
end=$(date +%s)

minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo "load average during: $(sort -n "$work/load" | head -1) to $(sort -n "$work/load" | tail -1)"
echo ".ci/run: exit $status, $(minutes $((end - start)))"
grep -E "^(time of the |Total Test time|[0-9]+% tests passed|Windows pass:|windows: )" "$work/ci.log" || true
# Each list: its heading and its indented lines (scripts/slowest-tests.py).
awk '/^slowest tests of/ { listing = 1; print; next } listing && /^  / { print; next } { listing = 0 }' "$work/ci.log"
[ "$status" = 0 ] || tail -40 "$work/ci.log"
exit "$status"
