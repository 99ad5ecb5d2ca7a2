#!/usr/bin/env bash
# Fails when code includes the tests/ of a folder other than its own: what
# tests of more than one folder need belongs in testsupport/.
# Usage: check-includes.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0
while IFS=: read -r file line text; do
  included=$(sed -n 's/.*#include "\([^"]*\)".*/\1/p' <<<"$text")
  [[ $included == "$(dirname "$file")/"* ]] && continue
  echo "$file:$line includes $included from another folder's tests/: move it to testsupport/" >&2
  status=1
done < <(grep -rnE --include='*.cpp' --include='*.h' --exclude-dir='build*' --exclude-dir=dist \
              '#include "[^"]*tests/' . | sed 's#^\./##')
exit "$status"
