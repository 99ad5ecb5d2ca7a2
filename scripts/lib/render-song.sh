#!/usr/bin/env bash
# The render behind scripts/render.sh, run inside a Wine session: the player
# draws the song's frames in song time and streams them as raw pixels to
# ffmpeg, which encodes H.264 (and AAC for --audio) into a temporary file next
# to the output, renamed to it only once the video is complete.
# Usage: render-song.sh DIST_DIR SONG OUT.mp4 [--audio WAV] [--video WxH] [--seconds N] [--machine NAME]
#        render-song.sh --check-arguments SONG OUT.mp4 [options]   (checks the command line only)
# Without ffmpeg the frames are written as PNG files beside the output instead.
# GLINTWHEEL_FFMPEG and GLINTWHEEL_FFPROBE name the programs (default ffmpeg,
# ffprobe); GLINTWHEEL_X264_PRESET the encoder's speed (default superfast).
set -uo pipefail

usage="usage: render.sh SONG OUT.mp4 [--audio WAV] [--video 640x480|800x600|1024x768|1280x1024] [--seconds N]
                 [--machine NAME]"
bad_usage() { printf 'render: %s\n%s\n' "$1" "$usage" >&2; exit 2; }
fail() { printf 'render: %s\n' "$1" >&2; exit 1; }

check_only=
if [ "${1:-}" = --check-arguments ]; then check_only=1; else dist=${1:?DIST_DIR}; fi
shift
song= out= audio= video=640x480 seconds= machine=
while [ $# -gt 0 ]; do
  case $1 in
    --audio|--video|--seconds|--machine)
      [ $# -ge 2 ] || bad_usage "$1 needs a value"
      declare "${1#--}=$2"
      shift 2 ;;
    -h|--help) echo "$usage"; exit 0 ;;
    -*) bad_usage "unknown option $1" ;;
    *)
      if [ -z "$song" ]; then song=$1
      elif [ -z "$out" ]; then out=$1
      else bad_usage "one song and one output file, not also $1"; fi
      shift ;;
  esac
done
[ -n "$song" ] && [ -n "$out" ] || bad_usage "a song and an output file are needed"
case $video in
  640x480|800x600|1024x768|1280x1024) ;;
  *) bad_usage "--video is one of 640x480, 800x600, 1024x768 and 1280x1024, not $video" ;;
esac
if [ -n "$seconds" ] && ! [[ $seconds =~ ^[0-9]*\.?[0-9]+$ && $seconds =~ [1-9] ]]; then
  bad_usage "--seconds needs a number of seconds above 0, not $seconds"
fi
[ -n "$check_only" ] && exit 0

ffmpeg=${GLINTWHEEL_FFMPEG:-ffmpeg}
ffprobe=${GLINTWHEEL_FFPROBE:-ffprobe}
preset=${GLINTWHEEL_X264_PRESET:-superfast}
have_ffmpeg=
command -v "$ffmpeg" >/dev/null 2>&1 && command -v "$ffprobe" >/dev/null 2>&1 && have_ffmpeg=1

# The sound, checked before anything is drawn.
audio_seconds=
if [ -n "$audio" ]; then
  [ -f "$audio" ] && [ -r "$audio" ] || fail "cannot read the sound file $audio"
  if [ -n "$have_ffmpeg" ]; then
    if ! probe=$("$ffprobe" -v error -select_streams a:0 -show_entries format=format_name:stream=codec_name,duration \
                 -of default=noprint_wrappers=1 "$audio" 2>&1); then
      fail "$audio is not a sound file ffmpeg can read: ${probe##*$'\n'}"
    fi
    [[ $probe == *format_name=wav* ]] || fail "$audio is not a WAV file (ffmpeg reads it as ${probe##*format_name=})"
    audio_seconds=$(sed -n 's/^duration=\([0-9.]*\)$/\1/p' <<<"$probe")
    [[ $probe == *codec_name=* && $audio_seconds =~ [1-9] ]] || fail "$audio holds no sound"
  elif [ "$(head -c 4 "$audio")" != RIFF ] || [ "$(head -c 12 "$audio" | tail -c 4)" != WAVE ]; then
    fail "$audio is not a WAV file"
  fi
fi

# The output's folder must take files; the video grows under a temporary name there.
out_dir=$(dirname -- "$out")
[ -d "$out_dir" ] || fail "the output folder $out_dir does not exist"
[ ! -d "$out" ] || fail "$out is a folder: name the video file to write"
partial="$out_dir/.$(basename -- "$out").rendering"
if ! error=$( { : >"$partial"; } 2>&1); then
  fail "cannot write into the output folder $out_dir: ${error##*: }"
fi
log=$(mktemp)
interrupted=
trap 'interrupted=1' INT TERM
trap 'rm -f "$partial" "$log"' EXIT

# The player runs in the dist tree, where the machine finds its bitmaps.
windows_path() { printf 'Z:%s' "$(realpath -m -- "$1")"; }
length=()
if [ -n "$seconds" ]; then length=(--seconds "$seconds")
elif [ -n "$audio_seconds" ]; then length=(--max-seconds "$audio_seconds"); fi
player=(wine glintwheel-host.exe --song "$(windows_path "$song")" --video "$video" "${length[@]}")
[ -n "$machine" ] && player+=(--machine "$machine")
started=$(date +%s.%N)

if [ -z "$have_ffmpeg" ]; then
  frames_dir="${out%.*}-frames"
  rm -f "$partial"
  (cd "$dist" && "${player[@]}" --render "$(windows_path "$frames_dir")") || exit $?
  [ -n "$audio" ] && sound_input="-i $audio -c:a aac -shortest " || sound_input=
  fail "ffmpeg is not installed: the frames are PNG files in $frames_dir. Install it (bash scripts/setup.sh, or
apt-get install ffmpeg) and make the video with:
  ffmpeg -framerate 50 -i $frames_dir/frame-%06d.png ${sound_input}-c:v libx264 -pix_fmt yuv420p $out"
fi

encoder=("$ffmpeg" -hide_banner -loglevel error -nostdin -y -f rawvideo -pix_fmt bgr0 -s "$video" -r 50 -i -)
if [ -n "$seconds" ] && [ -n "$audio" ]; then
  # The length asked for: the sound cut to it, or ending before the picture.
  encoder+=(-t "$seconds" -i "$audio" -map 0:v -map 1:a -c:a aac -b:a 192k)
elif [ -n "$audio" ]; then
  # The picture is at most the sound's length; a shorter song cuts the sound.
  encoder+=(-i "$audio" -map 0:v -map 1:a -c:a aac -b:a 192k -shortest)
fi
encoder+=(-c:v libx264 -preset "$preset" -crf 20 -pix_fmt yuv420p -movflags +faststart -f mp4 "$partial")
(cd "$dist" && "${player[@]}" --render -) | "${encoder[@]}" 2>"$log"
statuses=("${PIPESTATUS[@]}")
[ -n "$interrupted" ] && fail "stopped: nothing written to $out"
# A bad command line or a broken song is the player's to report, whatever the encoder made of no frames.
case ${statuses[0]} in 2|3) exit "${statuses[0]}" ;; esac
# ffmpeg reports a failed write (a full disk) on its error log but may still exit with 0.
if [ "${statuses[1]}" -ne 0 ] || [ -s "$log" ]; then
  fail "the encoder failed, nothing written to $out: $(tail -n 3 "$log")"
fi
[ "${statuses[0]}" -eq 0 ] || exit "${statuses[0]}"
if ! error=$("$ffprobe" -v error -show_entries format=duration -of csv=p=0 "$partial" 2>&1 >/dev/null) ||
   [ -n "$error" ]; then
  fail "the video came out unreadable, nothing written to $out: $error"
fi

mv -f -- "$partial" "$out" || fail "cannot rename the finished video to $out"
probe=$("$ffprobe" -v error -select_streams v:0 -show_entries stream=nb_frames,duration -of default=nw=1 "$out")
size=$(du -h --apparent-size -- "$out" | cut -f1)
awk -v out="$out" -v video="$video" -v size="$size" -v started="$started" -v finished="$(date +%s.%N)" \
    -v frames="$(sed -n 's/^nb_frames=//p' <<<"$probe")" -v duration="$(sed -n 's/^duration=//p' <<<"$probe")" \
    'BEGIN { elapsed = finished - started
             printf "render: wrote %s: %.2f s, %d frames at %s, %sB, in %.1f s (%.1fx real time)\n",
                    out, duration, frames, video, size, elapsed, duration / elapsed }'
