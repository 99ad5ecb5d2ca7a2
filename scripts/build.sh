#!/usr/bin/env bash
# Builds the DLL, the player and the tests, and lays out the installable tree
# in dist/. Usage: scripts/build.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${1:-build}
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake ${GLINTWHEEL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
