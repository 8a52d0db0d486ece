#!/usr/bin/env bash
# Builds Duzarer and starts it (arguments are passed on, e.g. "serve --port 8123").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/duzarer "$@"
