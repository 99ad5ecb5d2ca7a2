#!/usr/bin/env bash
# Builds and makes the release zip, build/Glintwheel-VERSION.zip: the machine
# for the host's Gear folder, the player with the demo song, a short readme.
# Usage: scripts/package.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
bash scripts/build.sh "$build_dir"
version=$(sed -n 's/^project(Glintwheel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$(sed -n 's/^GLINTWHEEL_DIST_DIR:PATH=//p' "$build_dir/CMakeCache.txt")
zip=$(bash scripts/lib/make-package.sh "$dist" "$build_dir/Glintwheel-$version.zip")
echo "package: $zip"
