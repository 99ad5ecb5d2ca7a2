#!/usr/bin/env bash
# Renders a song into an H.264 MP4 at 50 frames a second, frame by frame in
# song time, with a WAV's sound if given. Installs what is missing and builds
# first; the player draws in a headless X server of its own.
# Usage: scripts/render.sh SONG OUT.mp4 [--audio WAV] [--video WxH] [--seconds N] [--machine NAME]
#   SONG       a song in the player's format or one saved by the host (.bmx, .bmw)
#   --video    640x480 (default), 800x600, 1024x768 or 1280x1024
#   --seconds  the video's length (default: the song's rows once; with --audio
#              the shorter of the song and the sound)
#   --machine  of a song saved by the host, the Glintwheel whose part to render
#              (default: the first)
# Exit codes: 0 done, 1 failure, 2 bad command line, 3 broken song.
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
render_song=$repository/scripts/lib/render-song.sh
bash "$render_song" --check-arguments "$@"
if ! built=$(cd "$repository" && bash scripts/build.sh build 2>&1); then
  echo "$built" >&2
  echo "render: the build failed" >&2
  exit 1
fi
dist=$(sed -n 's/^GLINTWHEEL_DIST_DIR:PATH=//p' "$repository/build/CMakeCache.txt")
source "$repository/scripts/lib/wine-session.sh"
trap stop_wine_session EXIT
start_wine_session "$repository/build" --own-display
status=0
bash "$render_song" "$dist" "$@" || status=$?
exit $status
