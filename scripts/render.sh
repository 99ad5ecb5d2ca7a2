#!/usr/bin/env bash
# Renders a song into a video at 50 frames a second, frame by frame in song
# time, with a sound file's sound (any form ffmpeg reads) if given. Installs
# what is missing and builds first; the player draws in a headless X server
# of its own.
# Usage: scripts/render.sh SONG OUT [--audio SOUND [--react RULE]... [--react-file FILE]...] [--video WxH]
#                          [--seconds N] [--machine NAME] [--overwrite]
#   (scripts/render.sh --help describes each; the render is scripts/lib/render-song.sh)
# Exit codes: 0 done, 1 failure, 2 bad command line, 3 broken song.
# GLINTWHEEL_BUILD_DIR names the build folder (default: the repository's build/).
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
exec bash "$repository/scripts/lib/render-song.sh" --build "${GLINTWHEEL_BUILD_DIR:-$repository/build}" "$@"
