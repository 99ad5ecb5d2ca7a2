#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the player with the
# machine. Usage: scripts/play.sh [player options...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build

source scripts/lib/wine-session.sh
trap stop_wine_session EXIT
start_wine_session build
cd dist
wine glintwheel-host.exe "${@:---info}"
