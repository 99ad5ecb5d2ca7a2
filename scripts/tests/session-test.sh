#!/usr/bin/env bash
# Wine sessions side by side: a long player run in one session while a render
# runs in a second one of the same build folder; both work, the second one's
# end leaves the first one's player drawing, and neither leaves a Wine
# process behind. A session leaves nothing in the temporary folders; a render
# killed with SIGKILL leaves nothing once the next session has started. And a
# session step that fails says which.
# Usage: session-test.sh BUILD_DIR   (run by CTest inside the test run's own session)
set -euo pipefail
build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/script-test.sh" "$build"
# The first session ends once the second has, or once the test has.
trap 'touch "$work/second-ended"; wait; rm -rf "$work"' EXIT

# Waits until FILE has a line matching PATTERN, or PID has ended.
wait_for_line() {
  local file=$1 pattern=$2 pid=$3
  until grep -q "$pattern" "$file" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}

# The first session: a player that draws until the second session has ended.
(
  source "$repo/scripts/lib/wine-session.sh"
  trap stop_wine_session EXIT
  start_wine_session "$build" --own-display
  cd "$build/testdist"
  wine glintwheel-host.exe --song demo.song --command display --frames 1000000 >"$work/player.log" 2>&1 &
  player=$!
  until [ -e "$work/second-ended" ]; do sleep 0.1; done
  # Still drawing after the other session ended: a frame count shown after this point.
  lines=$(grep -c '^frame ' "$work/player.log" || true)
  until [ "$(grep -c '^frame ' "$work/player.log" || true)" -gt "$lines" ]; do
    kill -0 "$player" 2>/dev/null || { echo "the first session's player ended" >"$work/first.result"; exit 1; }
    sleep 0.1
  done
  stop_wine_session
  leftovers=$(wine_session_leftovers)
  echo "drawing${leftovers:+; left behind: $leftovers}" >"$work/first.result"
) >"$work/first.log" 2>&1 &
first=$!
if ! wait_for_line "$work/player.log" '^frame ' "$first"; then
  fail "the first session's player did not start: $(cat "$work/first.log" "$work/player.log" 2>/dev/null)"
fi

# The second session, meanwhile: a render, as render.sh runs it.
printf 'tempo 120 4\n01 03E8 .... .... .... .. .. .. .. . . . . 00 00 40\n.\n.\n.\n' >"$work/swarm.song"
second=0
(
  source "$repo/scripts/lib/wine-session.sh"
  trap stop_wine_session EXIT
  start_wine_session "$build" --own-display
  bash "$repo/scripts/lib/render-song.sh" "$build/testdist" "$work/swarm.song" "$work/swarm.mp4" --seconds 1
  stop_wine_session
  leftovers=$(wine_session_leftovers)
  [ -z "$leftovers" ] || { echo "the second session left behind: $leftovers"; exit 1; }
) >"$work/second.log" 2>&1 || second=$?
[ "$second" -eq 0 ] || fail "the render beside a running session failed ($second): $(cat "$work/second.log")"
[ -s "$work/swarm.mp4" ] || fail "the render beside a running session wrote no video"
touch "$work/second-ended"
wait "$first" || true
result=$(cat "$work/first.result" 2>/dev/null || echo "no result: $(cat "$work/first.log")")
[ "$result" = drawing ] || fail "the first session: $result"

source "$repo/scripts/lib/session-record.sh"  # process_started

# A session as play.sh's, on the display it finds, the player playing a
# sound, without a desktop's runtime folder (XDG_RUNTIME_DIR): once it has
# ended, nothing it made is left in the temporary folder (TMPDIR, which Wine
# and the sound client take for /tmp), nor its wineserver's folder, named
# after the prefix's device and inode, wherever Wine keeps it.
ffmpeg -v error -f lavfi -i sine=d=0.5 "$work/tone.wav"
mkdir "$work/tmp"
(
  unset XDG_RUNTIME_DIR PULSE_RUNTIME_PATH PULSE_SERVER
  export TMPDIR=$work/tmp
  source "$repo/scripts/lib/wine-session.sh"
  trap stop_wine_session EXIT
  start_wine_session "$build"
  printf 'server-%x-%x\n' "0x$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")" >"$work/server-name"
  cd "$build/testdist"
  wine glintwheel-host.exe --song demo.song --command display --frames 10 --audio "$work/tone.wav"
) >"$work/sound.log" 2>&1 || fail "the session playing a sound failed: $(cat "$work/sound.log")"
left=$(ls -A "$work/tmp"; find /tmp "/tmp/.wine-$(id -u)" "/run/user/$(id -u)/wine" -maxdepth 2 \
       -name "$(cat "$work/server-name")" 2>/dev/null || true)
[ -z "$left" ] || fail "the session playing a sound left behind: $left"

# "PID START" of each process that descends from PID or runs in the prefix of its session.
session_processes() {
  local pid=$1 stat fields process parent found=" $1 " grew=1
  declare -A parents=()
  for stat in /proc/[0-9]*/stat; do
    read -r process 2>/dev/null <"$stat" || continue
    read -r -a fields <<<"${process##*) }"
    parents[${stat//[^0-9]/}]=${fields[1]}
  done
  while [ -n "$grew" ]; do
    grew=
    for process in "${!parents[@]}"; do
      parent=${parents[$process]}
      [[ $found == *" $parent "* && $found != *" $process "* ]] && found+="$process " grew=1
    done
  done
  for stat in $(grep -lsxzF "WINEPREFIX=$build/wine-sessions/$pid/prefix" /proc/[0-9]*/environ); do
    found+="${stat//[^0-9]/} "
  done
  for process in $found; do
    echo "$process $(process_started "$process")"
  done | sort -u
}

# Of lines "PID START ...", those of processes still running, with their command lines.
still_running() {
  local pid started rest
  while read -r pid started rest; do
    [ -n "$pid" ] && [ "$(process_started "$pid")" = "$started" ] &&
      echo "$pid $started $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
  done <<<"$1"
  return 0
}

# A render killed with SIGKILL while it draws, with a sound: the next session
# to start ends its processes (its X server, wineserver, Wine's services,
# the player, the encoder); its growing video and its sound's WAV are gone by
# then (its own watcher removes them as soon as it is gone).
(cd "$work" && exec bash "$repo/scripts/lib/render-song.sh" --build "$build" swarm.song killed.mp4 --seconds 600 \
   --audio tone.wav) >"$work/killed.log" 2>&1 &
render=$!
if wait_for_line "$work/killed.log" '^frame ' "$render"; then
  running=$(session_processes "$render")
  sounds=$(ls "$build"/render-sound-*.wav)
  for tries in $(seq 50); do
    [ -s "$work/killed.mp4.partial" ] && break
    sleep 0.2
  done
  [ -s "$work/killed.mp4.partial" ] || fail "the killed render had no video growing"
  kill -KILL "$render"
  { wait "$render"; } 2>/dev/null || true  # no word of its death
  (
    source "$repo/scripts/lib/wine-session.sh"
    trap stop_wine_session EXIT
    start_wine_session "$build" --own-display
  ) || fail "the session after the killed render did not start"
  for tries in $(seq 50); do
    running=$(still_running "$running")
    [ -z "$running" ] && break
    sleep 0.2
  done
  [ -z "$running" ] || fail "the killed render's processes outlived the next session's start: $running"
  left=$(ls -d "$work/killed.mp4.partial" $sounds "$build/wine-sessions/$render" 2>/dev/null || true)
  [ -z "$left" ] || fail "the killed render's files outlived the next session's start: $left"
else
  fail "the render to be killed did not draw: $(cat "$work/killed.log")"
fi

# A failing step names itself. Stand-ins for the programs fail as told.
stubs=$work/stubs
mkdir -p "$stubs" "$work/no-prefix" "$work/prefix-made/wineprefix"
touch "$work/prefix-made/wineprefix/system.reg"
(source "$repo/scripts/lib/wine-session.sh"; echo "$wine_prefix_settings") \
  >"$work/prefix-made/wineprefix/.glintwheel-session"
for program in Xvfb wineboot wineserver; do
  printf '#!/bin/sh\nexit 1\n' >"$stubs/$program"
  chmod +x "$stubs/$program"
done
while IFS='|' read -r build_dir display stubbed message; do
  stub_path=$work/stub-$stubbed
  mkdir -p "$stub_path"
  ln -sf "$stubs/$stubbed" "$stub_path/$stubbed"
  status=0
  own_display=--own-display
  [ -n "$display" ] && own_display=
  output=$(cd "$work" && PATH="$stub_path:$PATH" DISPLAY=$display bash -c \
    'set -euo pipefail; source "$0"; trap stop_wine_session EXIT; start_wine_session "$1" $2' \
    "$repo/scripts/lib/wine-session.sh" "$build_dir" "$own_display" 2>&1) || status=$?
  if [ "$status" -ne 1 ] || [[ $output != *"wine-session: $message"* ]]; then
    fail "with a failing $stubbed: exit $status, not 1 with \"wine-session: $message\": $output"
  fi
done <<CASES
$work/none||Xvfb|no build folder $work/none
$work/no-prefix||Xvfb|Xvfb did not start
$work/no-prefix|:99|wineboot|wineboot could not create the Wine prefix $work/no-prefix/wineprefix
$work/prefix-made|:99|wineserver|the wineserver of $work/prefix-made/wine-sessions/
CASES

finish
