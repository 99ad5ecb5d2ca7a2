#!/usr/bin/env bash
# Installs, without questions and only what is missing, every Debian package
# the build, the player and the tests need. Safe to run again and again.
set -euo pipefail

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

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: installing packages needs root; run as root or install sudo" >&2
  exit 1
fi


if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: enabling the i386 architecture"
  "${as_root[@]}" dpkg --add-architecture i386
fi

# One query for all: the scripts run this before every build.
# (Each installed package as NAME and NAME:ARCHITECTURE; dpkg-query fails when one is unknown to dpkg.)
installed=$({ dpkg-query -W -f='${Status} ${Package}\n${Status} ${Package}:${Architecture}\n' "${packages[@]}" \
              2>/dev/null || true; } | sed -n 's/^install ok installed //p')
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get update -q; then
  echo "setup: apt-get update failed; check the package sources and the network" >&2
  exit 1
fi
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "setup: could not install: ${missing[*]}" >&2
  exit 1
fi
echo "setup: done"
