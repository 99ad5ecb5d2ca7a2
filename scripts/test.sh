#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine in a
# headless X display. Usage: scripts/test.sh [BUILD_DIR] [ctest arguments...]
# Fails too when a process of the tests' Wine prefix outlives the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
bash scripts/build.sh "$build_dir"

source scripts/lib/wine-session.sh
trap stop_wine_session EXIT
start_wine_session "$build_dir" --own-display
# The sound tests play into a null sink of their own and record it; without
# one they say why and are skipped.
start_sound_server || true
echo "test: the suite takes about three minutes; soak_tests plays the machine at random for a minute" \
     "(progress in $build_dir/soak/soak_tests.log); the fuzz tests and player_render_tests take up to 30 s each"
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@" || status=$?
stop_wine_session
leftovers=$(wine_session_leftovers)
if [ -n "$leftovers" ]; then
  echo "test: Wine processes of $WINEPREFIX outlived the suite:" >&2
  echo "$leftovers" >&2
  status=1
fi
exit "$status"
