#!/usr/bin/env bash
# Measures what a newcomer waits for: scripts/run-demo.sh --build-only from a
# fresh clone of this repository's last commit, with ODE already in the cache
# and with an empty cache (ODE built first, from the source files kept in
# the cache), once more with nothing to do, and the first
# scripts/run-benchmarks.sh --quick. Compiles without ccache
# (CCACHE_DISABLE=1), as a first run on a new machine would. Prints one line
# per command with its wall-clock time and the load average before it, and
# the machine. Installs nothing that the commands would not install.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-times.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cache="${CORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane-engine}"

git clone -q "$root" "$work/clone"
mkdir -p "$work/empty-cache/ode/source/download"
if [ -d "$cache/ode/source/download" ]; then
  cp "$cache"/ode/source/download/ode_* "$work/empty-cache/ode/source/download/" 2>/dev/null || true
fi

timed() { # NAME COMMAND...: runs COMMAND in the clone, prints NAME, its time and the load before it
  local name="$1" load start end
  shift
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  start="$(date +%s.%N)"
  (cd "$work/clone" && "$@") >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
  end="$(date +%s.%N)"
  printf '| %s | %.0f s | %s |\n' "$name" "$(echo "$end - $start" | bc)" "$load"
}

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) processors," \
  "$(free -g | awk '/^Mem/ {print $2}') GiB, Linux $(uname -r); $(date -u +%Y-%m-%dT%H:%MZ)"
echo "| Command (fresh clone, ccache off) | Time | Load average before |"
echo "|---|---|---|"
export CCACHE_DISABLE=1
timed "scripts/run-demo.sh --build-only, ODE not yet built (the cache empty but for ODE's source files)" \
  env CORVANE_CACHE_DIR="$work/empty-cache" scripts/run-demo.sh --build-only
rm -rf "$work/clone/build-demo"
timed "scripts/run-demo.sh --build-only, ODE in the cache (configures and builds the engine and CV01)" \
  scripts/run-demo.sh --build-only
timed "scripts/run-demo.sh --build-only again (nothing to build)" scripts/run-demo.sh --build-only
timed "scripts/run-benchmarks.sh --quick, the first time (builds build-bench/, then measures)" \
  env -u DISPLAY -u WAYLAND_DISPLAY scripts/run-benchmarks.sh --quick
