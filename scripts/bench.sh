#!/usr/bin/env bash
# The benchmark, not part of the test run: every mode at 640x480 and
# 1280x1024 with the demo song's values, against a bare window's floor, with
# the unit costs of a GL call and of the frame lock. Prints a Markdown table.
# Usage: scripts/bench.sh [FRAMES] [BUILD_DIR]   (default 500 frames, build/)
#        scripts/bench.sh render [BUILD_DIR]   the demo rendered into videos, and each scene's
#                                              drawing, pixel readback and encoding speeds
#        scripts/bench.sh drift [BUILD_DIR]    ten minutes of clicks played live into a null sink
#                                              and recorded: picture and sound, start and end
#                                              (GLINTWHEEL_DRIFT_SECONDS sets the length)
#        scripts/bench.sh sound [BUILD_DIR]    a 4-minute and a two-hour track read, analysed and reacted
#                                              to on one CPU (the first of GLINTWHEEL_BENCH_CPUS), the
#                                              player's peak memory playing, rendering and baking against
#                                              each, and a render with four rules against one without them
#        scripts/bench.sh ticks [BUILD_DIR]    the tick thread's time per tick and its allocations while
#                                              a take records, the meters are read and the take is
#                                              stopped and started again every second
# The targets are for a 2-core machine: the X server, Wine and the software
# renderer's threads run on the CPUs in GLINTWHEEL_BENCH_CPUS (default 0,1).
set -euo pipefail
source "$(dirname "$0")/lib/script-usage.sh"
check_script_arguments bench "$@"
cd "$(dirname "$0")/.."
repository=$(pwd)
cpus=${GLINTWHEEL_BENCH_CPUS:-0,1}
build_dir=${2:-build}
bash scripts/build.sh "$build_dir"
taskset -pc "$cpus" $$ >/dev/null
export LP_NUM_THREADS=$(echo "$cpus" | tr ',' '\n' | wc -l)
source scripts/lib/dist-session.sh
enter_dist_session "$build_dir"
if [ "${1:-}" = drift ]; then
  start_sound_server
  python3 "$repository/bench/run_drift_bench.py" --build "$build_path" --seconds "${GLINTWHEEL_DRIFT_SECONDS:-600}"
elif [ "${1:-}" = sound ]; then
  start_sound_server
  python3 "$repository/bench/run_sound_bench.py" --build "$build_path" --one-cpu "${cpus%%,*}" --cpus "$cpus"
elif [ "${1:-}" = ticks ]; then
  folder=$(mktemp -d "$build_path/tick-bench-XXXXXX")
  wine "$build_path/bench/glintwheel-bench-ticks.exe" "Z:$folder"
  rm -rf "$folder"
elif [ "${1:-}" = render ]; then
  python3 "$repository/bench/run_render_bench.py" --build "$build_path" \
    --render-song "$repository/scripts/lib/render-song.sh"
else
  python3 "$repository/bench/run_bench.py" --build "$build_path" --frames "${1:-500}"
fi
