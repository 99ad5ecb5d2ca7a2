# Sourced by the scripts' tests with a folder: work is a folder of the test's
# own in it, removed at the end; fail says what is wrong and marks the test
# failed; finish says "NAME: passed" unless something failed, and ends the test.
test_name=$(basename "$0" .sh)
work=$(mktemp -d "$1/$test_name-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$test_name: $*" >&2; failed=1; }
finish() {
  [ "$failed" -eq 0 ] && echo "$test_name: passed"
  exit "$failed"
}
