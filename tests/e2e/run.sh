#!/usr/bin/env bash
# Browser tests: Debian's Chromium driven by playwright-core against build/duzarer serve.
# Uses the page's node_modules (installed by scripts/build.sh with npm ci).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ ! -x build/duzarer ]]; then echo "build/duzarer is missing: run scripts/build.sh first" >&2; exit 1; fi
if [[ ! -d web/node_modules/playwright-core ]]; then (cd web && npm ci --no-audit --no-fund --loglevel=error); fi
mkdir -p tests/e2e/artifacts
exec node --test --test-concurrency=1 tests/e2e/
