# Sourced by play.sh and render-song.sh: a sound file in any form ffmpeg
# reads (WAV, MP3, FLAC, Ogg, tracker modules, ...) made into a WAV that the
# player reads, 16-bit PCM at the file's rate and channels, of any length.
# sound_as_wav FILE FOLDER NAME writes FOLDER/NAME-XXXXXX.wav and sets
# sound_wav to its path and sound_seconds to its length; the caller removes
# it. On failure it sets sound_error to one line saying why (nothing is left
# in FOLDER) and returns 1. GLINTWHEEL_FFMPEG and GLINTWHEEL_FFPROBE name the
# programs (default ffmpeg, ffprobe).
sound_as_wav() {
  local file=$1 folder=$2 name=$3 ffmpeg=${GLINTWHEEL_FFMPEG:-ffmpeg} ffprobe=${GLINTWHEEL_FFPROBE:-ffprobe}
  local codec log
  sound_wav= sound_seconds= sound_error=
  if [ ! -f "$file" ] || [ ! -r "$file" ]; then
    sound_error="cannot read the sound file $file"
    return 1
  fi
  if ! command -v "$ffmpeg" >/dev/null 2>&1 || ! command -v "$ffprobe" >/dev/null 2>&1; then
    sound_error="reading $file needs ffmpeg, which is not installed (bash scripts/setup.sh, or apt-get install ffmpeg)"
    return 1
  fi
  if ! codec=$("$ffprobe" -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$file" 2>&1); then
    sound_error="$file is not a sound file ffmpeg can read: ${codec##*$'\n'}"
    return 1
  fi
  if [ -z "$codec" ]; then
    sound_error="$file holds no sound"
    return 1
  fi
  sound_wav=$(mktemp "$folder/$name-XXXXXX.wav") || { sound_error="cannot write into $folder"; return 1; }
  log=$(mktemp)
  # Past 4 GB (seven hours of stereo at 44.1 kHz) the WAV is RF64, whose sizes are 64 bits.
  if ! "$ffmpeg" -hide_banner -loglevel error -nostdin -y -i "$file" -map 0:a:0 -c:a pcm_s16le -f wav -rf64 auto \
       "$sound_wav" 2>"$log"; then
    sound_error="cannot convert $file into a WAV: $(tail -n 1 "$log")"
  elif ! sound_seconds=$("$ffprobe" -v error -show_entries format=duration -of csv=p=0 "$sound_wav" 2>"$log") ||
       ! [[ $sound_seconds =~ [1-9] ]]; then
    sound_error="$file holds no sound"
  fi
  rm -f "$log"
  if [ -n "$sound_error" ]; then
    rm -f "$sound_wav"
    sound_wav=
    return 1
  fi
}
