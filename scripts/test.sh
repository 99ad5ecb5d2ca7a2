#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine in a
# headless X display.
# Usage: scripts/test.sh [BUILD_DIR] [ctest arguments...]   (default: build, every test;
#        e.g. scripts/test.sh build -R player_ runs the tests whose names hold player_)
# Fails too when a process of the tests' Wine prefix outlives the suite, and
# when the tests write into the source tree (outside the build folders and the
# installable tree), naming what they wrote.
set -euo pipefail
source "$(dirname "$0")/lib/script-usage.sh"
check_script_arguments test "${@:1:1}"  # the arguments after the build folder are ctest's
cd "$(dirname "$0")/.."
repository=$(pwd)
build_dir=${1:-build}
shift || true
bash scripts/build.sh "$build_dir"
build_path=$(cd "$build_dir" && pwd)
source scripts/lib/build-tree.sh
dist=$(installed_tree "$build_dir")

# The source tree's files and folders with their times of change, but for
# the build folders and the installable tree, which builds write.
tree_files() {
  find "$repository" \( -name .git -o -path "$repository/build*" -type d -o -path "$build_path" -o -path "$dist" \) \
    -prune -o -printf '%P\t%T@\n' | sort
}
tree_before=$(tree_files)

source scripts/lib/wine-session.sh
trap stop_wine_session EXIT
start_wine_session "$build_dir" --own-display
# The sound tests play into a null sink of their own and record it; without
# one they say why and are skipped.
start_sound_server || true
echo "test: the suite takes about four minutes; soak_tests plays the machine at random for a minute" \
     "(progress in $build_dir/soak/soak_tests.log); the fuzz tests, player_render_tests and" \
     "player_output_file_tests take up to 30 s each"
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@" || status=$?
stop_wine_session
leftovers=$(wine_session_leftovers)
if [ -n "$leftovers" ]; then
  echo "test: Wine processes of $WINEPREFIX outlived the suite:" >&2
  echo "$leftovers" >&2
  status=1
fi
written=$(comm -13 <(echo "$tree_before") <(tree_files) | cut -f1)
if [ -n "$written" ]; then
  echo "test: the tests wrote into the source tree:" $written >&2
  status=1
fi
exit "$status"
