#!/usr/bin/env bash
# The render behind scripts/render.sh: the player draws the song's frames in
# song time and streams them as raw pixels to ffmpeg, which encodes H.264
# (and the sound of --audio) into OUT.partial next to the output, flushed to
# the disk and renamed to OUT only once the video is complete; an existing
# OUT is replaced only with --overwrite, and never one the render reads.
# Usage: render-song.sh DIST_DIR SONG OUT [options]          inside a Wine session, in an installed tree
#        render-song.sh --build BUILD_DIR SONG OUT [options]  builds first, then renders in that build's
#                                                             installed tree in a Wine session of its own
# The options are render.sh's (render.sh --help). The script checks what only
# it uses (the output's name, the sound); the player judges its own options.
# Without ffmpeg the frames are written as PNG files beside the output instead.
# GLINTWHEEL_FFMPEG and GLINTWHEEL_FFPROBE name the programs (default ffmpeg,
# ffprobe); GLINTWHEEL_X264_PRESET the encoder's speed (default superfast).
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)

usage="usage: render.sh SONG OUT [--audio SOUND [--react RULE]... [--react-file FILE]...] [--video WxH]
                 [--seconds N] [--machine NAME] [--overwrite]

Renders SONG into the video OUT, 50 frames a second, frame by frame in song time.
  SONG            a song in the player's format, or one saved by the host (.bmx, .bmw)
  OUT             the video, stored as its name says: .mp4, .mkv or .mov (H.264, AAC sound)
                  or .avi (H.264, MP3 sound)
  --audio SOUND   the video's sound, a file of any form ffmpeg reads (WAV, MP3, FLAC, Ogg,
                  tracker modules, ...); without --seconds the video lasts the shorter of
                  the song and the sound
  --react RULE    a parameter follows the sound (the player's --react): PARAM=FEATURE[:LOW-HIGH],
                  e.g. Red=level:00-FE, Trigger1=onset, Mode=beat:01-06; repeat for more
  --react-file F  rules as --react takes them, one a line, # starts a comment
  --video WxH     the video's size: 640x480 (default), 800x600, 1024x768 or 1280x1024
  --seconds N     the video's length in seconds (default: the song's rows once)
  --machine NAME  of a song saved by the host, the Glintwheel whose part to render
                  (default: the first)
  --overwrite     replace OUT if it exists, once the new video is whole
  --help          show this text
Exit codes: 0 done, 1 failure, 2 bad command line, 3 broken song."
bad_usage() { printf 'render: %s (render.sh --help shows the usage)\n' "$1" >&2; exit 2; }
fail() { printf 'render: %s\n' "$1" >&2; exit 1; }


build_dir= dist=
if [ "${1:-}" = --build ]; then build_dir=${2:?BUILD_DIR}; shift 2; else dist=${1:?DIST_DIR}; shift; fi
# The player's own options go to it as given; the size is the last --video that names one.
song= out= audio= seconds= video_size=640x480 player_options=() overwrite= react_files=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) echo "$usage"; exit 0 ;;
    --overwrite) overwrite=1; shift ;;
    --audio|--video|--seconds|--machine|--react|--react-file)
      [ $# -ge 2 ] || bad_usage "$1 needs a value"
      case $1 in
        --audio) audio=$2 ;;
        --seconds) seconds=$2; player_options+=("$1" "$2") ;;
        --video) [[ $2 =~ ^[0-9]+x[0-9]+$ ]] && video_size=$2; player_options+=("$1" "$2") ;;
        --machine|--react) player_options+=("$1" "$2") ;;
        --react-file) react_files+=("$2"); player_options+=("$1" "$2") ;;
      esac
      shift 2 ;;
    -*) bad_usage "unknown option $1" ;;
    *)
      if [ -z "$song" ]; then song=$1
      elif [ -z "$out" ]; then out=$1
      else bad_usage "one song and one output file, not also $1"; fi
      shift ;;
  esac
done
[ -n "$song" ] && [ -n "$out" ] || bad_usage "a song and an output file are needed"

# The container the output's name asks for, and a sound codec it holds.
case $(tr '[:upper:]' '[:lower:]' <<<"${out##*.}") in
  mp4) container=(-f mp4 -movflags +faststart) sound_codec=(-c:a aac -b:a 192k) ;;
  mov) container=(-f mov -movflags +faststart) sound_codec=(-c:a aac -b:a 192k) ;;
  mkv) container=(-f matroska) sound_codec=(-c:a aac -b:a 192k) ;;
  avi) container=(-f avi) sound_codec=(-c:a libmp3lame -b:a 192k) ;;
  *) bad_usage "$out: name the video .mp4, .mkv, .mov or .avi, which says how it is stored" ;;
esac

ffmpeg=${GLINTWHEEL_FFMPEG:-ffmpeg}
ffprobe=${GLINTWHEEL_FFPROBE:-ffprobe}
preset=${GLINTWHEEL_X264_PRESET:-superfast}
have_ffmpeg=
command -v "$ffmpeg" >/dev/null 2>&1 && command -v "$ffprobe" >/dev/null 2>&1 && have_ffmpeg=1

# The output's folder must take files; the video grows under OUT.partial there,
# made here and by no other render at the same time.
out_dir=$(dirname -- "$out")
[ -d "$out_dir" ] || fail "the output folder $out_dir does not exist"
[ ! -d "$out" ] || fail "$out is a folder: name the video file to write"
# What the render reads is never written over, by whatever path, case or link it was named (-ef: the same
# device and inode).
refuse_input() {
  if [ -n "$2" ] && [ "$out" -ef "$2" ]; then
    fail "$out is read by this render ($1 $2) and is kept: name another file to write"
  fi
}
refuse_input "the song" "$song"
refuse_input --audio "$audio"
for file in "${react_files[@]}"; do refuse_input --react-file "$file"; done
[ -n "$overwrite" ] || [ ! -e "$out" ] || fail "$out exists and is kept: --overwrite replaces it"
partial=$out.partial
if [ -e "$partial" ]; then
  fail "$partial is left unfinished (by another render writing it, or by one that never ended) and is kept: "\
"move it away to write $out"
fi
if ! error=$( { set -C; : >"$partial"; } 2>&1); then
  fail "cannot write into the output folder $out_dir: ${error##*: }"
fi
log=$(mktemp)
interrupted=
sound_wav=
# A render killed outright (kill -9) runs no trap: a watcher in a session of its own removes what the
# script was making once the script is gone, at once, so that its unfinished video never stands in the way
# of the next render (the session's record below ends its processes at the next session's start).
# watch_files FILE... starts it (again, with more files: the one before then ends). In the background
# setsid makes no new process: $! is it, and the group of its own that it leads.
watcher=
watch_files() {
  local before=$watcher
  setsid bash -c 'tail --pid="$1" -s 0.2 -f /dev/null; shift; rm -f -- "$@"' watcher $$ "$@" \
    </dev/null >/dev/null 2>&1 &
  watcher=$!
  [ -z "$before" ] || kill -- -"$before" 2>/dev/null
}
watch_files "$partial" "$log"
trap 'interrupted=1' INT TERM
trap 'kill -- -"$watcher" 2>/dev/null; rm -f "$partial" "$log" "$sound_wav"' EXIT

# The sound, checked before anything is built or drawn. Any form ffmpeg reads
# becomes a WAV in the build folder for the player, removed at the end; the
# encoder takes the file itself.
audio_seconds=
if [ -n "$audio" ] && [ -n "$have_ffmpeg" ]; then
  source "$repository/scripts/lib/sound-file.sh"
  sound_folder=${build_dir:-$(dirname "$dist")}
  mkdir -p "$sound_folder" || fail "cannot make the build folder $sound_folder"
  sound_as_wav "$audio" "$sound_folder" render-sound || fail "$sound_error"
  watch_files "$partial" "$log" "$sound_wav"
  audio_seconds=$sound_seconds
elif [ -n "$audio" ]; then
  [ -f "$audio" ] && [ -r "$audio" ] || fail "cannot read the sound file $audio"
  if [ "$(head -c 4 "$audio")" != RIFF ] || [ "$(head -c 12 "$audio" | tail -c 4)" != WAVE ]; then
    fail "$audio is not a WAV file; other sound files need ffmpeg, which is not installed"
  fi
fi

if [ -n "$build_dir" ]; then
  # A build configured before (its packages installed) is brought up to date
  # while the Wine session starts; the first one before.
  build() { bash "$repository/scripts/build.sh" "$build_dir" dist >"$log" 2>&1 || { cat "$log" >&2; return 1; }; }
  building=
  if [ -f "$build_dir/CMakeCache.txt" ]; then build & building=$!; else build || fail "the build failed"; fi
  source "$repository/scripts/lib/wine-session.sh"
  trap 'stop_wine_session; kill -- -"$watcher" 2>/dev/null; rm -f "$partial" "$log" "$sound_wav"' EXIT
  start_wine_session "$build_dir" --own-display || exit 1
  [ -z "$building" ] || wait "$building" || fail "the build failed"
  source "$repository/scripts/lib/build-tree.sh"
  dist=$(installed_tree "$build_dir")
fi
# Should the render be killed, the next session to start removes what it made.
source "$repository/scripts/lib/session-record.sh"
session_record_file "$partial" "$log" ${sound_wav:+"$sound_wav"}

length=()
[ -z "$seconds" ] && [ -n "$audio_seconds" ] && length=(--max-seconds "$audio_seconds")
# The player runs in the installed tree, where the machine finds its bitmaps,
# and takes the paths given here from the folder this was started in (Wine
# reads /a/b as Z:\a\b); a bad option points to render.sh's help, and its
# messages name the sound as given, not the WAV made of it.
player=(wine glintwheel-host.exe --help-command "render.sh --help" --paths-from "$PWD" --song "$song"
        "${player_options[@]}" "${length[@]}")
[ -n "$audio" ] && player+=(--audio "${sound_wav:-$audio}" --audio-name "$audio")
# Ctrl+C while building or starting the session: nothing to render.
[ -n "$interrupted" ] && fail "stopped: nothing written to $out"
started=$(date +%s.%N)

if [ -z "$have_ffmpeg" ]; then
  frames_dir="${out%.*}-frames"
  rm -f "$partial"
  (cd "$dist" && "${player[@]}" --render "$frames_dir" ${overwrite:+--overwrite}) || exit $?
  [ -n "$audio" ] && sound_input="-i $audio ${sound_codec[*]} -shortest " || sound_input=
  fail "ffmpeg is not installed: the frames are PNG files in $frames_dir. Install it (bash scripts/setup.sh, or
apt-get install ffmpeg) and make the video with:
  ffmpeg -framerate 50 -i $frames_dir/frame-%06d.png ${sound_input}-c:v libx264 -pix_fmt yuv420p $out"
fi

# The player converts the frames into the encoder's yuv420p, cheaper there than in ffmpeg.
# The encoder runs at the lowest priority: the drawing is one frame after the other and
# waits for Mesa's threads and the X server between its steps, while the encoder works
# from a queue of frames and can wait; on two CPUs, with the encoder at the same priority,
# its threads took the CPU from the drawing and the render ran 12% slower.
encoder=(nice -n 19 "$ffmpeg" -hide_banner -loglevel error -nostdin -y -f rawvideo -pix_fmt yuv420p -s "$video_size" -r 50 -i -)
if [ -n "$seconds" ] && [ -n "$audio" ]; then
  # The length asked for: the sound cut to it, or ending before the picture.
  encoder+=(-t "$seconds" -i "$audio" -map 0:v -map 1:a "${sound_codec[@]}")
elif [ -n "$audio" ]; then
  # The picture is at most the sound's length; a shorter song cuts the sound.
  encoder+=(-i "$audio" -map 0:v -map 1:a "${sound_codec[@]}" -shortest)
fi
# Without B-frames x264 takes 40% less time for a video 15% larger.
encoder+=(-c:v libx264 -preset "$preset" -x264-params bframes=0 -crf 20 -pix_fmt yuv420p "${container[@]}" "$partial")
(cd "$dist" && "${player[@]}" --render - --render-pixels yuv420p) |
  { session_record_process "$BASHPID"; exec "${encoder[@]}"; } 2>"$log"
statuses=("${PIPESTATUS[@]}")
[ -n "$interrupted" ] && fail "stopped: nothing written to $out"
# A bad command line or a broken song is the player's to report, whatever the encoder made of no frames.
case ${statuses[0]} in 2|3) exit "${statuses[0]}" ;; esac
# ffmpeg reports a failed write (a full disk) on its error log but may still exit with 0.
if [ "${statuses[1]}" -ne 0 ] || [ -s "$log" ]; then
  fail "the encoder failed, nothing written to $out: $(tail -n 3 "$log")"
fi
[ "${statuses[0]}" -eq 0 ] || exit "${statuses[0]}"
# The frames are counted from the packets: not every container stores their number.
if ! frames=$("$ffprobe" -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
              -of csv=p=0 "$partial" 2>"$log") || [ -s "$log" ] || ! [[ $frames =~ ^[0-9]+$ ]]; then
  fail "the video came out unreadable, nothing written to $out: $(tail -n 3 "$log")"
fi

# On the disk before it takes the name; without --overwrite a file that appeared meanwhile is kept (mv -n
# renames only where there is none, in one step, and leaves the video under its unfinished name otherwise).
if ! error=$(sync -- "$partial" 2>&1); then fail "cannot write $out: ${error##*: }"; fi
if [ -n "$overwrite" ]; then
  mv -f -T -- "$partial" "$out" || fail "cannot rename the finished video to $out"
else
  mv -n -T -- "$partial" "$out" && [ ! -e "$partial" ] || fail "$out exists and is kept: --overwrite replaces it"
fi
size=$(du -h --apparent-size -- "$out" | cut -f1)
awk -v out="$out" -v video="$video_size" -v size="$size" -v started="$started" -v finished="$(date +%s.%N)" \
    -v frames="$frames" \
    'BEGIN { elapsed = finished - started; duration = frames / 50
             printf "render: wrote %s: %.2f s, %d frames at %s, %sB, in %.1f s (%.1fx real time)\n",
                    out, duration, frames, video, size, elapsed, duration / elapsed }'
