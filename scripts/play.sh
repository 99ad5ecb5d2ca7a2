#!/usr/bin/env bash
# The main command: installs what is missing, builds, and plays the demo song.
# With a display server it opens the player's window and the display; without
# one it plays the first seconds of each scene of the demo under Xvfb and
# writes a contact sheet with a frame of every scene.
# Usage: scripts/play.sh [player options...]   (given after the demo's own)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build

source scripts/lib/wine-session.sh
trap stop_wine_session EXIT
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  start_wine_session build
  cd dist
  wine glintwheel-host.exe --song demo.song --command display "$@"
else
  echo "play: no display server: playing a tour of the demo in a headless one"
  start_wine_session build --own-display
  sheet=build/demo-contact-sheet.png
  rm -f "$sheet"
  # The player runs in dist/, the host's working directory. A display error
  # would wait for an answer in a message box nobody sees: give up in time.
  (cd dist && timeout 300 wine glintwheel-host.exe --song demo.song --scene-seconds 4 --command display \
      --contact-sheet "../$sheet" --stats "$@")
  echo "play: the contact sheet is $(pwd)/$sheet"
fi
