# Sourced by the long-running scripts (soak, fuzz, bench): builds BUILD_DIR,
# starts a headless X display and a Wine session of their own (stopped on
# exit) and changes into the build's copy of the dist tree (the host's working
# directory), so that nothing they write reaches dist/.
# enter_dist_session BUILD_DIR sets build_path to the build's absolute path.

enter_dist_session() {
  bash scripts/build.sh "$1"
  build_path=$(cd "$1" && pwd)
  source scripts/lib/wine-session.sh
  trap stop_wine_session EXIT
  # The session's screen (2560x1600) is larger than the largest window.
  start_wine_session "$build_path" --own-display
  cd "$build_path/testdist"
}
