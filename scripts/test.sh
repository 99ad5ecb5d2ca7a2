#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine in a
# headless X display. Usage: scripts/test.sh [BUILD_DIR] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
bash scripts/build.sh "$build_dir"

source scripts/lib/wine-session.sh
trap stop_wine_session EXIT
start_wine_session "$build_dir" --own-display
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
