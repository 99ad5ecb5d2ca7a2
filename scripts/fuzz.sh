#!/usr/bin/env bash
# The bitmap loader's fuzzing at any length.
# Usage: scripts/fuzz.sh [FILES] [BUILD_DIR]   (default 200000 files in build/)
# GLINTWHEEL_FUZZ_SEED=N makes the files of the run that printed seed N again.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/dist-session.sh
enter_dist_session "${2:-build}"
GLINTWHEEL_FUZZ_FILES=${1:-200000} wine "$build_path/fuzz/bitmap_fuzz_tests.exe"
