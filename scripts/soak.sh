#!/usr/bin/env bash
# The soak at any length: the machine under random use through the built
# library, with the display open. It works on a copy of the dist tree's bitmaps.
# Usage: scripts/soak.sh [SECONDS] [BUILD_DIR]   (default 600 s in build/)
# GLINTWHEEL_SOAK_SEED=N repeats the choices of the run that printed seed N.
set -euo pipefail
source "$(dirname "$0")/lib/script-usage.sh"
check_script_arguments soak "$@"
cd "$(dirname "$0")/.."
source scripts/lib/dist-session.sh
enter_dist_session "${2:-build}"
GLINTWHEEL_SOAK_SECONDS=${1:-600} wine "$build_path/soak/soak_tests.exe"
