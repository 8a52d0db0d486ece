#!/usr/bin/env bash
# Builds everything and runs the benchmarks in bench/ (Google Benchmark). Extra arguments go
# to the benchmark runner, e.g. --benchmark_filter=LinkGraph.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bench/duzarer_bench "$@"
