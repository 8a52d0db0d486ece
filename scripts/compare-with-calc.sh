#!/usr/bin/env bash
# Computes the formulas of web/src/sheets/calc/formulas.txt in LibreOffice Calc (installed here
# from Debian's libreoffice-calc; not part of the test command, which only reads the results)
# and rewrites web/src/sheets/calc/calc-results.json. Then run the engine's comparison test:
#   cd web && npx vitest run src/sheets/calc-comparison.test.ts
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v soffice >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libreoffice-calc >/dev/null
fi
node web/src/sheets/calc/compare.mjs
