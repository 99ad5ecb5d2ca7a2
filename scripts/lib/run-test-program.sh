# Sourced by the long-running test scripts: builds BUILD_DIR, then runs one of
# its test programs under Wine in a headless X display of its own, in the
# dist tree (the host's working directory), as CTest would.
# run_test_program BUILD_DIR PROGRAM   (PROGRAM relative to BUILD_DIR)

run_test_program() {
  local build_dir=$1 program=$2
  bash scripts/build.sh "$build_dir"
  build_dir=$(cd "$build_dir" && pwd)
  local dist_dir
  dist_dir=$(sed -n 's/^GLINTWHEEL_DIST_DIR:PATH=//p' "$build_dir/CMakeCache.txt")
  source scripts/lib/wine-session.sh
  trap stop_wine_session EXIT
  start_wine_session "$build_dir" --own-display
  (cd "$dist_dir" && wine "$build_dir/$program")
}
