#!/usr/bin/env bash
# Lays out the release package from an installable tree and zips it:
#   Gear/Generators/Glintwheel.dll and Gear/Generators/GlintwheelData/  (into the host's folder)
#   Player/glintwheel-host.exe and Player/demo.song                     (the stand-alone player)
#   Glintwheel-README.txt
# Usage: scripts/lib/make-package.sh DIST_DIR OUTPUT.zip
set -euo pipefail
dist=$1 output=$2
repo="$(cd "$(dirname "$0")/../.." && pwd)"
for needed in Gear/Generators/Glintwheel.dll Gear/Generators/GlintwheelData glintwheel-host.exe demo.song; do
  if [ ! -e "$dist/$needed" ]; then
    echo "package: $dist/$needed is missing: build first" >&2
    exit 1
  fi
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/Gear/Generators" "$stage/Player"
cp "$dist/Gear/Generators/Glintwheel.dll" "$stage/Gear/Generators/"
cp -r "$dist/Gear/Generators/GlintwheelData" "$stage/Gear/Generators/"
cp "$dist/glintwheel-host.exe" "$dist/demo.song" "$stage/Player/"
cp "$repo/docs/package-readme.txt" "$stage/Glintwheel-README.txt"

output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
rm -f "$output"
# -X: no Unix owners or extra times, so that the same files give the same zip.
(cd "$stage" && zip -q -r -X "$output" Glintwheel-README.txt Gear Player)
echo "$output"
