#!/usr/bin/env bash
# Builds the DLL, the player and the tests, and lays out the installable tree
# in dist/.
# Usage: scripts/build.sh [BUILD_DIR] [TARGET...]   (default: build, everything;
#        the target dist is the installable tree alone)
# GLINTWHEEL_CMAKE_ARGS configures the build folder again with those arguments.
set -euo pipefail
source "$(dirname "$0")/lib/script-usage.sh"
check_script_arguments build "$@"
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${1:-build}
shift || true
# Configured once, with the toolchain; the build configures again by itself
# when a CMake file changes. GLINTWHEEL_CMAKE_ARGS configures again with them.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake ${GLINTWHEEL_CMAKE_ARGS:-} >/dev/null
elif [ -n "${GLINTWHEEL_CMAKE_ARGS:-}" ]; then
  cmake -S . -B "$build_dir" ${GLINTWHEEL_CMAKE_ARGS} >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc)" ${1:+--target "$@"}
