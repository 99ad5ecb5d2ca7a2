# Sourced by the long-running scripts (soak, fuzz, bench): builds BUILD_DIR,
# starts a headless X display and a Wine session of their own (stopped on
# exit) and changes into the build's dist tree, the host's working directory.
# enter_dist_session BUILD_DIR sets build_path to the build's absolute path.

enter_dist_session() {
  bash scripts/build.sh "$1"
  build_path=$(cd "$1" && pwd)
  local dist_dir
  dist_dir=$(sed -n 's/^GLINTWHEEL_DIST_DIR:PATH=//p' "$build_path/CMakeCache.txt")
  source scripts/lib/wine-session.sh
  trap stop_wine_session EXIT
  # The session's screen (2560x1600) is larger than the largest window.
  start_wine_session "$build_path" --own-display
  cd "$dist_dir"
}
