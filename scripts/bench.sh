#!/usr/bin/env bash
# Builds everything and runs the benchmarks in bench/ (not part of the test command):
# first the index benchmark (rebuild, listing, search and memory over generated corpora of
# 10,000 and 100,000 notes; corpora go to /tmp/duzarer-bench; DUZARER_INDEX_BENCH_ARGS
# passes e.g. "--sizes 10000 --runs 5"), then the Google Benchmark cases. Extra arguments
# go to the Google Benchmark runner, e.g. --benchmark_filter=LinkGraph.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${DUZARER_SANITIZE:-0}" == 1 ]]; then echo "Benchmarks need the normal build; unset DUZARER_SANITIZE." >&2; exit 2; fi
bash scripts/build.sh
# shellcheck disable=SC2086
build/bench/duzarer_index_bench ${DUZARER_INDEX_BENCH_ARGS:-}
exec build/bench/duzarer_bench "$@"
