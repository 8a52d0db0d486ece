#!/usr/bin/env bash
# Builds once and runs every test suite once: C++ unit and process tests (CTest),
# the page's unit tests (Vitest), the browser tests (Playwright + Chromium) and the
# desktop tests (Xvfb). Exits non-zero when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh || exit 1
source scripts/build_dir.sh

failed=()
run_suite() {
  local name=$1; shift
  echo "=== $name"
  if "$@"; then echo "=== $name: passed"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}

run_suite "backend (ctest)" ctest --test-dir "$DUZARER_BUILD_DIR" --output-on-failure --timeout 600 -j 2
if [[ -f web/vite.config.ts ]]; then
  run_suite "page unit tests (vitest)" bash -c "cd web && npx vitest run"
fi
if [[ -x tests/e2e/run.sh ]]; then
  run_suite "browser tests (playwright)" bash tests/e2e/run.sh
fi
if [[ -x tests/desktop/run.sh ]]; then
  run_suite "desktop tests (xvfb)" bash tests/desktop/run.sh
fi

if ((${#failed[@]})); then
  echo "Failed suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
