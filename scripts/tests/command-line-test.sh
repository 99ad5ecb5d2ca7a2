#!/usr/bin/env bash
# The scripts' command lines as a user gives them. Every script prints its
# usage for --help and refuses an option it does not take in one line, both
# at once, running nothing. play.sh and render.sh take the paths given to
# them from the folder they are started in, their player's messages name the
# user's sound file rather than the WAV made of it, and a bad player option
# points to the script's own --help.
# Usage: command-line-test.sh BUILD_DIR   (run by CTest inside the test run's Wine session)
set -euo pipefail
build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/script-test.sh" "$build"

# Stand-ins for what a build or a session would run: none may be called.
stubs=$work/stubs
mkdir -p "$stubs"
for program in cmake wine wineserver Xvfb dpkg-query apt-get ffprobe; do
  printf '#!/bin/sh\necho %s >>%s\nexit 1\n' "$program" "$work/called" >"$stubs/$program"
  chmod +x "$stubs/$program"
done
for script in "$repo"/scripts/*.sh; do
  name=$(basename "$script" .sh)
  status=0
  out=$(PATH="$stubs:$PATH" bash "$script" --help 2>"$work/err") || status=$?
  usages=$(grep -ci 'usage:' <<<"$out" || true)
  if [ "$status" -ne 0 ] || [ -s "$work/err" ] || [ "$usages" -ne 1 ] || [ -e "$work/called" ]; then
    fail "$name.sh --help: exit $status, $usages usage lines, ran $(cat "$work/called" 2>/dev/null): $out" \
         "$(cat "$work/err")"
  fi
  rm -f "$work/called"
  # play.sh's options are the player's, which judges them (below).
  [ "$name" = play ] && continue
  status=0
  out=$(PATH="$stubs:$PATH" bash "$script" --bogus 2>"$work/err") || status=$?
  expected="$name: unknown option --bogus ($name.sh --help shows the usage)"
  if [ "$status" -ne 2 ] || [ -n "$out" ] || [ "$(cat "$work/err")" != "$expected" ] || [ -e "$work/called" ]; then
    fail "$name.sh --bogus: exit $status, not 2 with \"$expected\" alone, ran $(cat "$work/called" 2>/dev/null):" \
         "$out $(cat "$work/err")"
  fi
  rm -f "$work/called"
done

# A user's folder, with paths into it; the player runs in the installed tree.
user=$work/user
mkdir -p "$user/songs" "$user/sounds" "$user/videos"
printf 'tempo 120 4\n01 03E8 .... .... .... .. .. .. .. . . . . 00 00 40\n.\n.\n.\n' >"$user/songs/take.song"
ffmpeg -v error -f lavfi -i sine=d=0.5 "$user/sounds/tone.flac"
echo "Red=level" >"$user/rules.txt"
dist=$(source "$repo/scripts/lib/build-tree.sh"; installed_tree "$build")

# Runs SCRIPT ARGUMENTS... in the user's folder on the test run's display;
# sets status and output (the player's line ends without their \r).
run_script() {
  status=0
  output=$(cd "$user" && GLINTWHEEL_BUILD_DIR=$build bash "$repo/scripts/$1" "${@:2}" 2>&1) || status=$?
  output=${output//$'\r'/}
}

run_script play.sh --song songs/take.song --record take.song --frames 25 --audio sounds/tone.flac
[ "$status" -eq 0 ] && [ -s "$user/take.song" ] && [ ! -e "$dist/take.song" ] ||
  fail "play.sh with paths of the user's folder: exit $status, the take in the user's folder:" \
       "$(ls "$user"), in the installed tree: $(ls "$dist"): $output"
run_script render.sh songs/take.song videos/take.mp4 --seconds 0.2 --audio sounds/tone.flac --react-file rules.txt
[ "$status" -eq 0 ] && [ -s "$user/videos/take.mp4" ] ||
  fail "render.sh with paths of the user's folder: exit $status: $output"
for script in play.sh render.sh; do
  if [ "$script" = play.sh ]; then
    run_script play.sh --frames 25 --audio sounds/tone.flac
  else
    run_script render.sh songs/take.song videos/again.mp4 --seconds 0.2 --audio sounds/tone.flac
  fi
  [[ $output == *"glintwheel-host: sounds/tone.flac: 0.5 s"* && $output != *.wav* ]] ||
    fail "$script's player names the sound file as given, not the WAV made of it: $output"
done

run_script play.sh --bogus
[ "$status" -eq 2 ] && [[ $output == *"glintwheel-host: unknown option --bogus
glintwheel-host: see play.sh --help for every option"* ]] ||
  fail "a bad player option under play.sh: exit $status, not 2 pointing to play.sh --help: $output"
run_script render.sh songs/take.song videos/bad.mp4 --video 320x200
[ "$status" -eq 2 ] && [[ $output == *"glintwheel-host: see render.sh --help for every option"* ]] ||
  fail "a bad player option under render.sh: exit $status, not 2 pointing to render.sh --help: $output"

finish
