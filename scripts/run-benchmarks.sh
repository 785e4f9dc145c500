#!/usr/bin/env bash
# Installs what is missing, builds a Release tree with the benchmarks in
# build-bench/, and runs every benchmark (docs/performance.md): one table on
# standard output, progress on standard error. Arguments go to corvane_bench
# (for example --quick, or --only physics,drawing).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BENCH_BUILD_DIR:-$root/build-bench}"

"$root/scripts/install-deps.sh"
"$root/scripts/prepare-ode.sh" linux >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCH=ON -DCORVANE_BUILD_TESTS=ON >&2
cmake --build "$build" -j"$(nproc)" --target corvane_bench corvane_alloc_tests >&2
exec "$build/bench/corvane_bench" "$@"
