#!/usr/bin/env bash
# Installs what is missing, builds a Release tree with the benchmarks
# (CMakePresets.json's bench: build-bench/), and runs every benchmark
# (docs/performance.md): one table on standard output, progress on standard
# error. Arguments go to corvane_bench (for example --quick, or --only
# physics,drawing).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/install-deps.sh
scripts/prepare-ode.sh linux >/dev/null
cmake --preset bench >&2
cmake --build --preset bench -j"$(nproc)" >&2
exec build-bench/bench/corvane_bench "$@"
