#!/usr/bin/env bash
# The release zip: exactly the expected entries, and the player in it is
# large-address-aware, finds the machine when started from the package's root,
# as its readme says, and started from inside Player/ says why it does not and
# where to run it.
# Usage: package-test.sh DIST_DIR WORK_DIR   (run by CTest in the Wine session)
set -euo pipefail
dist=$1 work=$2/package-test
repo="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
bash "$repo/scripts/lib/make-package.sh" "$dist" "$work/Glintwheel.zip" >/dev/null

expected="Gear/
Gear/Generators/
Gear/Generators/Glintwheel.dll
Gear/Generators/GlintwheelData/
Gear/Generators/GlintwheelData/RuloTut11/
Gear/Generators/GlintwheelData/RuloTut11/blackqvr.bmp
Gear/Generators/GlintwheelData/RuloTut6/
Gear/Generators/GlintwheelData/RuloTut6/RuLo.bmp
Gear/Generators/GlintwheelData/RuloTut9/
Gear/Generators/GlintwheelData/RuloTut9/Star.bmp
Glintwheel-README.txt
Player/
Player/demo.song
Player/glintwheel-host.exe"
entries=$(unzip -Z1 "$work/Glintwheel.zip" | LC_ALL=C sort)
if [ "$entries" != "$expected" ]; then
  echo "package-test: the zip's entries differ from the expected ones:" >&2
  diff <(echo "$expected") <(echo "$entries") >&2 || true
  exit 1
fi

unzip -q "$work/Glintwheel.zip" -d "$work/unpacked"
# The player may use 4 GB of addresses on a 64-bit system, not 2: room for a long sound.
header=$(i686-w64-mingw32-objdump -p "$work/unpacked/Player/glintwheel-host.exe")
if ! grep -q "large address aware" <<<"$header"; then
  echo "package-test: the packaged player is not large-address-aware" >&2
  exit 1
fi
info=$(cd "$work/unpacked" && timeout 120 wine Player/glintwheel-host.exe --info)
if ! grep -q "QVR Glintwheel" <<<"$info"; then
  echo "package-test: the packaged player did not describe the machine:" >&2
  echo "$info" >&2
  exit 1
fi
# Started from inside Player/, it says why it finds no machine and where to run it.
status=0
said=$(cd "$work/unpacked/Player" && timeout 120 wine glintwheel-host.exe --info 2>&1) || status=$?
said=${said//$'\r'/}  # the C runtime's line ends
expected_said="glintwheel-host: cannot open Gear/Generators/Glintwheel.dll: No such file or directory
glintwheel-host: run the player in the folder that holds Gear (dist/, or the release zip's root, not Player/), \
or name the machine with --dll PATH"
if [ "$status" -ne 1 ] || [ "$said" != "$expected_said" ]; then
  echo "package-test: started in Player/, the player should fail (1) saying why and where to run it;" \
       "it ended with $status and said:" >&2
  echo "$said" >&2
  exit 1
fi
echo "package-test: passed"
