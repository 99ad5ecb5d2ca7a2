#!/usr/bin/env bash
# Builds and makes the release zip, build/Glintwheel-VERSION.zip: the machine
# for the host's Gear folder, the player with the demo song, a short readme.
# Usage: scripts/package.sh [BUILD_DIR]   (default: build)
set -euo pipefail
source "$(dirname "$0")/lib/script-usage.sh"
check_script_arguments package "$@"
cd "$(dirname "$0")/.."
build_dir=${1:-build}
bash scripts/build.sh "$build_dir"
version=$(sed -n 's/^project(Glintwheel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
source scripts/lib/build-tree.sh
dist=$(installed_tree "$build_dir")
zip=$(bash scripts/lib/make-package.sh "$dist" "$build_dir/Glintwheel-$version.zip")
echo "package: $zip"
