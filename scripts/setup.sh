#!/usr/bin/env bash
# Installs, without questions and only what is missing, every Debian package
# the build, the player and the tests need. Safe to run again and again.
# Usage: scripts/setup.sh   (as root, or as a user with sudo)
# It says what it installs, and if it stops, in one line which step failed.
set -euo pipefail
source "$(dirname "$0")/lib/script-usage.sh"
check_script_arguments setup "$@"

packages=(
  g++-mingw-w64-i686-posix   # the i686 cross compiler, POSIX-thread variant
  mingw-w64-i686-dev
  binutils-mingw-w64-i686
  cmake make
  wine wine32:i386           # runs the 32-bit DLL, the player and the tests
  xvfb xauth x11-utils       # a display server for headless runs
  libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386   # Mesa's software OpenGL
  googletest                 # sources, built with the cross toolchain
  libstb-dev                 # stb_image_write for the player's PNG frames
  libeigen3-dev              # the header-only FFT of the sound analysis
  python3                    # generates the bundled bitmaps at build time
  ffmpeg                     # encodes rendered songs into videos (scripts/render.sh)
  pulseaudio pulseaudio-utils   # the tests' sound device (a null sink) and its recorder
  fluidsynth fluid-soundfont-gm   # renders the analysis tests' MIDI pieces with real instruments
  zip unzip
)

stop() {
  echo "setup: $1" >&2
  exit 1
}

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  stop "installing packages needs root: run this as root, or install sudo"
fi

# Runs COMMAND... as root, without questions; stops naming WHAT when it fails.
as_root() {
  local what=$1 status=0
  shift
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "$@" || status=$?
  [ "$status" -eq 0 ] || stop "$what failed: ${as_root[*]}${as_root[*]:+ }$* exited with $status"
}

foreign=$(dpkg --print-foreign-architectures) || stop "dpkg cannot list the foreign architectures"
if ! grep -qx i386 <<<"$foreign"; then
  echo "setup: enabling the i386 architecture, for wine32 and the 32-bit Mesa"
  as_root "enabling the i386 architecture" dpkg --add-architecture i386
fi

# One query for all, quick enough for every build: each package installed, as
# NAME and as NAME:ARCHITECTURE. dpkg-query lists the packages it knows and
# exits with 1 when some are not installed at all.
status=0
listed=$(dpkg-query -W -f='${Status} ${Package}\n${Status} ${Package}:${Architecture}\n' "${packages[@]}" \
         2>/dev/null) || status=$?
[ "$status" -le 1 ] || stop "dpkg-query cannot read the package database (exit $status)"
installed=$(sed -n 's/^install ok installed //p' <<<"$listed")
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
as_root "updating the package lists (check the package sources and the network)" apt-get update -q
as_root "installing ${missing[*]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done"
