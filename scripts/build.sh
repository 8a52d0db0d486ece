#!/usr/bin/env bash
# Configures and builds everything into build/ (build/duzarer is the app).
# DUZARER_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/, so that switching between the two never recompiles the other.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [[ ! -d web/node_modules ]] || [[ web/package-lock.json -nt web/node_modules/.package-lock.json ]]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
source scripts/build_dir.sh
SANITIZE=OFF
[[ $DUZARER_BUILD_DIR == build-sanitize ]] && SANITIZE=ON
cmake -S . -B "$DUZARER_BUILD_DIR" -G Ninja -DDUZARER_SANITIZE=$SANITIZE >/dev/null
cmake --build "$DUZARER_BUILD_DIR" --parallel "$(nproc)"
