#!/usr/bin/env bash
# Runs the desktop tests (build/tests/desktop/duzarer_desktop_tests) against the real
# executable in a virtual X display of their own, which is removed afterwards with
# everything the tests started in it. Screenshots go to build/desktop-test/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${DUZARER_BUILD_DIR:-build}
binary=$build_dir/tests/desktop/duzarer_desktop_tests
if [[ ! -x $binary ]]; then
  echo "$binary is missing: build first (bash scripts/build.sh)." >&2
  exit 1
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb chooses a free display number and writes it to descriptor 3 once it is ready.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
if [[ ! -s $work/display ]]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

# In the sanitizer build, the leak checker ignores what system libraries keep by design.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

mkdir -p "$build_dir/desktop-test"
DISPLAY=":$(head -n1 "$work/display")" DUZARER_DESKTOP_OUTPUT="$PWD/$build_dir/desktop-test" \
  "$binary" --gtest_color=no "$@"
