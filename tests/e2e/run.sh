#!/usr/bin/env bash
# Browser tests: Debian's Chromium driven by playwright-core against build/duzarer serve
# (or the build that DUZARER_BUILD_DIR names).
# Uses the page's node_modules (installed by scripts/build.sh with npm ci).
# A test file that fails is run once more on its own: a few tests race the page's timers on
# a loaded machine. A file that fails twice fails the suite.
set -uo pipefail
cd "$(dirname "$0")/../.."
build_dir=${DUZARER_BUILD_DIR:-build}
if [[ ! -x $build_dir/duzarer ]]; then echo "$build_dir/duzarer is missing: run scripts/build.sh first" >&2; exit 1; fi
if [[ ! -d web/node_modules/playwright-core ]]; then (cd web && npm ci --no-audit --no-fund --loglevel=error); fi
mkdir -p tests/e2e/artifacts
failed=()
for file in tests/e2e/*.test.mjs; do
  if ! node --test --test-concurrency=1 "$file"; then
    echo "Retrying $file once"
    node --test --test-concurrency=1 "$file" || failed+=("$file")
  fi
done
if ((${#failed[@]})); then
  echo "Browser test files that failed twice: ${failed[*]}"
  exit 1
fi
