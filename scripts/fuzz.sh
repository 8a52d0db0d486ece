#!/usr/bin/env bash
# The long fuzz run, outside the test command: each target in turn, at the lowest priority,
# for a million executions or an hour, whichever comes first (FUZZ_RUNS and FUZZ_SECONDS
# change that; FUZZ_TARGETS picks targets). The kept corpus in tests/fuzz/corpus is then
# minimized with the new finds; crashes are left in build/fuzz/found and fail the script.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null || exit 1
runs=${FUZZ_RUNS:-1000000}
seconds=${FUZZ_SECONDS:-3600}
targets=${FUZZ_TARGETS:-$(sed -n 's/^set(DUZARER_FUZZ_TARGETS \(.*\))$/\1/p' tests/fuzz/targets.cmake)}
# Copies, so that a rebuild meanwhile cannot replace a binary that is running.
bin=build/fuzz-long
mkdir -p "$bin" && cp build/fuzz/fuzz_* "$bin"/
# The kept corpus stays small: the named inputs (seeds written by hand, mended crashes) are
# kept as they are, and the fewest inputs that reach every edge they miss are chosen from the
# found ones (named by their SHA-1) and the new finds, counting edges reached, not how often.
minimize_corpus() {
  local name=$1 corpus=$2 work=$3
  local fresh
  fresh=$(mktemp -d) || return 1
  find "$corpus" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$fresh"/ \;
  if nice -n 19 "$bin/fuzz_$name" -use_counters=0 -set_cover_merge=1 "$fresh" "$corpus" "$work" >/dev/null 2>&1; then
    find "$corpus" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
    cp -n "$fresh"/* "$corpus"/
    rm -rf "$fresh"
  else
    rm -rf "$fresh"
    return 1
  fi
}
failed=()
for name in $targets; do
  work=build/fuzz/found/$name
  corpus=tests/fuzz/corpus/$name
  mkdir -p "$work"
  echo "=== $name"
  if ! nice -n 19 "$bin/fuzz_$name" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work-" "$work" "$corpus" 2>&1 |
      grep -E '^(#[0-9]+\s+DONE|Done|stat::|SUMMARY|Property)'; then :; fi
  if ls "$work"-crash-* "$work"-leak-* "$work"-timeout-* "$work"-oom-* >/dev/null 2>&1; then failed+=("$name"); fi
  minimize_corpus "$name" "$corpus" "$work" || failed+=("$name (merge)")
  echo "corpus: $(ls "$corpus" | wc -l) files, $(du -sk "$corpus" | cut -f1) KB"
done
if ((${#failed[@]})); then echo "Targets with findings: ${failed[*]}"; exit 1; fi
