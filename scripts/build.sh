#!/usr/bin/env bash
# Builds the DLL, the player and the tests, and lays out the installable tree
# in dist/. Usage: scripts/build.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${1:-build}
# The toolchain is given to the first configure only: later ones keep it in the cache.
toolchain=()
[ -f "$build_dir/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake)
cmake -S . -B "$build_dir" "${toolchain[@]}" ${GLINTWHEEL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
