#!/usr/bin/env bash
# What a program keeps in the user's roaming settings folder outlives its
# Wine session: written in one session as the player writes its snapshots
# (under a temporary name, then renamed over the file), it is in the build's
# own prefix once the session has ended, and the next session reads it.
# The sessions run in a build folder of the test's own, its prefix a copy of
# the build's, so that nothing of the user's own settings is touched.
# Usage: settings-test.sh BUILD_DIR   (run by CTest inside the test run's own session)
set -euo pipefail
build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/script-test.sh" "$build"
mkdir -p "$work/build"
cp -a --link "$build/wineprefix" "$work/build/wineprefix"
# What Wine or the test write to as copies of their own, never through a link
# to the build's files: the registry files, the users' settings folders.
cp -a --remove-destination "$build"/wineprefix/*.reg "$work/build/wineprefix/"
for roaming in "$build"/wineprefix/drive_c/users/*/AppData/Roaming; do
  copy=$work/build/wineprefix/${roaming#"$build"/wineprefix/}
  rm -rf "$copy" && cp -a "$roaming" "$copy"
done

# Runs cmd's COMMAND in a session of the test's build folder; prints what it
# printed, a failing command's error too, without its blanks at the ends of lines.
in_session() {
  (
    source "$repo/scripts/lib/wine-session.sh"
    trap stop_wine_session EXIT
    start_wine_session "$work/build" --own-display
    wine cmd /c "$1" </dev/null 2>&1 | tr -d '\r' | sed 's/ *$//' || true
  )
}

settings='%APPDATA%\Glintwheel'
snapshot="F1 Mode=03 Param1=03E8"
in_session "mkdir $settings & echo $snapshot>$settings\\snapshots.txt.new & move /y $settings\\snapshots.txt.new \
$settings\\snapshots.txt >nul" >/dev/null
# cmd's echo ends its line with the blank before the & and a carriage return.
kept=$(cat "$work"/build/wineprefix/drive_c/users/*/AppData/Roaming/Glintwheel/snapshots.txt 2>/dev/null |
  tr -d '\r' | sed 's/ *$//' || true)
read_again=$(in_session "type $settings\\snapshots.txt")
[ "$kept" = "$snapshot" ] || fail "the build's prefix does not hold the settings written in the ended session: \"$kept\""
[ "$read_again" = "$snapshot" ] || fail "the next session does not read the settings: \"$read_again\""
finish
