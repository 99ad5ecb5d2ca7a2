#!/usr/bin/env bash
# The main command: installs what is missing, builds, and plays the demo song.
# With a display server it opens the player's window and the display; without
# one it plays the first seconds of each scene of the demo under Xvfb and
# writes a contact sheet with a frame of every scene.
# Usage: scripts/play.sh [player options...]   (given after the demo's own)
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${GLINTWHEEL_BUILD_DIR:-$repository/build}
usage="usage: play.sh [PLAYER OPTIONS...]

Installs what is missing, builds, and plays the demo song (dist/demo.song) in the player,
glintwheel-host.exe, with the machine's display window. With a display server (DISPLAY set
and reachable) it opens the player's window and the display; close the player's window to
end. Without one it plays the first 4 seconds of each scene in a headless X server and
writes a contact sheet with a frame of every scene to build/demo-contact-sheet.png.

PLAYER OPTIONS go to the player after the demo's own (--song demo.song --command display),
for example --video 1024x768, --set Red=0x80, --record take.song or --stats; paths in them
are taken from the folder you are in. --audio SOUND plays a sound file of any form ffmpeg
reads (WAV, MP3, FLAC, Ogg, tracker modules, ...) on the sound device, the picture following
it; it goes to the player as a WAV made in the build folder and removed at the end. The
README's \"The player\" lists every option, and so does the player:
(cd dist && wine glintwheel-host.exe --help).
GLINTWHEEL_BUILD_DIR names the build folder (default: the repository's build/)."
for argument; do
  case $argument in -h|--help) echo "$usage"; exit 0 ;; esac
done
bash "$repository/scripts/build.sh" "$build_dir" dist
build_path=$(cd "$build_dir" && pwd)
source "$repository/scripts/lib/build-tree.sh"
dist=$(installed_tree "$build_dir")

source "$repository/scripts/lib/wine-session.sh"
sound_wav=
trap 'stop_wine_session; rm -f "$sound_wav"' EXIT
# The player runs in the installed tree, where the machine finds its bitmaps;
# the paths given here it takes from the folder play.sh was started in, and a
# bad option points to play.sh's help. --audio SOUND reaches it as a WAV it
# reads, which its messages name as given.
demo=(--help-command "play.sh --help" --paths-from "$PWD" --song "$dist/demo.song" --command display)
player_options=()
while [ $# -gt 0 ]; do
  if [ "$1" = --audio ] && [ $# -ge 2 ]; then
    source "$repository/scripts/lib/sound-file.sh"
    sound_as_wav "$2" "$build_path" play || { echo "play: $sound_error" >&2; exit 1; }
    player_options+=(--audio "$sound_wav" --audio-name "$2")
    shift 2
  else
    player_options+=("$1")
    shift
  fi
done
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  start_wine_session "$build_path"
  session_record_file ${sound_wav:+"$sound_wav"}
  cd "$dist"
  wine glintwheel-host.exe "${demo[@]}" "${player_options[@]}"
else
  echo "play: no display server: playing a tour of the demo in a headless one"
  start_wine_session "$build_path" --own-display
  session_record_file ${sound_wav:+"$sound_wav"}
  sheet=$build_path/demo-contact-sheet.png
  rm -f "$sheet"
  # A display error would wait for an answer in a message box nobody sees: give up in time.
  (cd "$dist" && timeout 300 wine glintwheel-host.exe "${demo[@]}" --scene-seconds 4 --contact-sheet "$sheet" --stats \
     "${player_options[@]}")
  echo "play: the contact sheet is $sheet"
fi
