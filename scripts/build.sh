#!/usr/bin/env bash
# Configures and builds everything into build/ (build/duzarer is the app).
# DUZARER_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [[ ! -d web/node_modules ]] || [[ web/package-lock.json -nt web/node_modules/.package-lock.json ]]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
SANITIZE=OFF
[[ "${DUZARER_SANITIZE:-0}" == 1 ]] && SANITIZE=ON
cmake -S . -B build -G Ninja -DDUZARER_SANITIZE=$SANITIZE >/dev/null
cmake --build build --parallel "$(nproc)"
