#!/usr/bin/env bash
# The fuzzing at any length: the bitmap loader (default), the host song reader or the WAV reader.
# Usage: scripts/fuzz.sh [bitmaps|songs|wav] [FILES] [BUILD_DIR]   (default 200000 files in build/)
# GLINTWHEEL_FUZZ_SEED=N makes the files of the run that printed seed N again.
set -euo pipefail
source "$(dirname "$0")/lib/script-usage.sh"
check_script_arguments fuzz "$@"
cd "$(dirname "$0")/.."
program=bitmap_fuzz_tests
case "${1:-}" in
  bitmaps) shift ;;
  songs) program=host_song_fuzz_tests; shift ;;
  wav) program=wav_fuzz_tests; shift ;;
esac
source scripts/lib/dist-session.sh
enter_dist_session "${2:-build}"
GLINTWHEEL_FUZZ_FILES=${1:-200000} wine "$build_path/fuzz/$program.exe"
