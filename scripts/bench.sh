#!/usr/bin/env bash
# Builds the app and runs the benchmarks (not part of the test command).
# Arguments go to the runner, e.g. --sizes 10000 --runs 5. Corpora go to /tmp/duzarer-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${DUZARER_SANITIZE:-0}" == 1 ]]; then echo "Benchmarks need the normal build; unset DUZARER_SANITIZE." >&2; exit 2; fi
bash scripts/build.sh
cmake --build build --target duzarer_bench
exec build/bench/duzarer_bench "$@"
