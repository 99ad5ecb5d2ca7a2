# Sourced by the scripts: where a build folder lays out the installable tree
# (dist/ unless the build was configured with another GLINTWHEEL_DIST_DIR).
# installed_tree BUILD_DIR prints its path; the build must have been configured.
installed_tree() {
  sed -n 's/^GLINTWHEEL_DIST_DIR:PATH=//p' "$1/CMakeCache.txt"
}
