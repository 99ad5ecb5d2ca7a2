#!/usr/bin/env bash
# setup.sh on machines made of stand-ins for dpkg, dpkg-query, apt-get, sudo
# and id that answer as Debian's do: some packages missing (one removed with
# its settings kept, one installed for amd64 only where i386 is wanted), all
# present, apt-get failing, and a user who is not root without sudo. The PATH
# holds the stand-ins and the few tools setup.sh uses, nothing else.
# Usage: setup-test.sh WORK_DIR
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/script-test.sh" "$1"

# The stand-ins read the machine from $state: foreign-architectures (dpkg's
# list), absent (NAME[:ARCH] not installed), config-files (NAME removed, its
# settings kept), two-architectures (NAME there for amd64 and i386), uid,
# apt-get-fails (the apt-get command that fails: update or install); they log
# their calls to $state/calls. Every other package is installed, for amd64 and
# for the architecture a query names.
stubs=$work/stubs tools=$work/tools
mkdir -p "$stubs" "$tools"
for tool in grep sed env dirname cat; do ln -s "$(command -v "$tool")" "$tools/$tool"; done
stub() { printf '#!%s\nstate=$SETUP_TEST_STATE\n%s\n' "$(command -v bash)" "$2" >"$stubs/$1"; chmod +x "$stubs/$1"; }
stub id '[ "$1" = -u ] && cat "$state/uid"'
stub sudo 'echo "sudo $*" >>"$state/calls"; exec "$@"'
stub dpkg '
echo "dpkg $*" >>"$state/calls"
case $1 in
  --print-foreign-architectures) cat "$state/foreign-architectures" ;;
  --add-architecture) echo "$2" >>"$state/foreign-architectures" ;;
  *) exit 2 ;;
esac'
stub apt-get '
echo "apt-get $*" >>"$state/calls"
if grep -qx "$1" "$state/apt-get-fails"; then echo "E: Unable to fetch some archives" >&2; exit 100; fi'
# dpkg-query -W -f=FORMAT PATTERN...: a line in FORMAT for each package a
# pattern matches (NAME: every architecture it is there for, NAME:ARCH: that
# one); a pattern that matches nothing is said on stderr and makes the exit code 1.
stub dpkg-query '
[ "$1" = -W ] && [[ $2 == -f* ]] || exit 2
format=${2#-f}; format=${format#=}
shift 2
status=0
for pattern in "$@"; do
  name=${pattern%%:*} arch=
  [[ $pattern == *:* ]] && arch=${pattern#*:}
  known=(amd64 $arch)
  grep -qxF "$name" "$state/two-architectures" && known=(amd64 i386)
  found=
  for a in "${known[@]}"; do
    [ -z "$arch" ] || [ "$arch" = "$a" ] || continue
    grep -qxF "$name:$a" "$state/absent" || grep -qxF "$name" "$state/absent" && continue
    package_status="install ok installed"
    grep -qxF "$name" "$state/config-files" && package_status="deinstall ok config-files"
    line=${format//"\${Status}"/$package_status}
    line=${line//"\${Package}"/$name}
    printf "%b" "${line//"\${Architecture}"/$a}"
    found=1
  done
  [ -n "$found" ] || { echo "dpkg-query: no packages found matching $pattern" >&2; status=1; }
done
exit $status'

# One machine: NAME, then each of its files as FILE=CONTENT (\n between lines).
# Runs setup.sh there; sets status, out (stdout), err (stderr) and calls.
run_setup() {
  local state=$work/$1 file
  shift
  mkdir -p "$state"
  for file in foreign-architectures absent config-files two-architectures apt-get-fails calls; do
    : >"$state/$file"
  done
  echo 0 >"$state/uid"
  for file; do printf '%b\n' "${file#*=}" >"$state/${file%%=*}"; done
  status=0
  SETUP_TEST_STATE=$state PATH="$stubs:$tools" "$(command -v bash)" "$repo/scripts/setup.sh" \
    >"$state/out" 2>"$state/err" || status=$?
  out=$(cat "$state/out") err=$(cat "$state/err") calls=$(cat "$state/calls")
}

# Some missing on a fresh machine: i386 enabled, and exactly those installed.
run_setup fresh "absent=wine32:i386\nffmpeg\nlibgl1:i386" config-files=pulseaudio \
  two-architectures=libglx-mesa0
install="apt-get install -y -q --no-install-recommends wine32:i386 libgl1:i386 ffmpeg pulseaudio"
[ "$status" -eq 0 ] || fail "some missing: exit $status, not 0: $out $err"
[ "$calls" = "dpkg --print-foreign-architectures
dpkg --add-architecture i386
apt-get update -q
$install" ] || fail "some missing: not i386 enabled and just those installed; the calls were: $calls"
[[ $out == *"setup: enabling the i386 architecture"*"setup: installing wine32:i386 libgl1:i386 ffmpeg pulseaudio"* ]] ||
  fail "some missing: it did not say what it does: $out"

# All present, i386 enabled, some packages for two architectures (dpkg-query
# lists libstb-dev twice): nothing installed.
run_setup present foreign-architectures=i386 two-architectures="libstb-dev\nlibgl1\nlibglx-mesa0\nlibgl1-mesa-dri"
[ "$status" -eq 0 ] && [ "$calls" = "dpkg --print-foreign-architectures" ] &&
  [ "$out" = "setup: all packages present" ] || fail "all present: exit $status, calls: $calls; said: $out $err"

# A step that fails stops the set-up with one line that names it; a user
# who is not root goes through sudo.
updating="updating the package lists (check the package sources and the network) failed:"
while IFS='|' read -r uid fails message; do
  run_setup "fails-$uid-$fails" absent=ffmpeg foreign-architectures=i386 uid="$uid" apt-get-fails="$fails"
  lines=$(grep -c '^setup: ' <<<"$err" || true)
  if [ "$status" -eq 0 ] || [ "$lines" -ne 1 ] || [[ $err != *"setup: $message"* ]]; then
    fail "with uid $uid and a failing apt-get $fails: exit $status, not one line \"setup: $message\": $err"
  fi
done <<CASES
0|install|installing ffmpeg failed: apt-get install -y -q --no-install-recommends ffmpeg exited with 100
0|update|$updating apt-get update -q exited with 100
1000|update|$updating sudo apt-get update -q exited with 100
CASES
rm "$stubs/sudo"
run_setup no-sudo absent=ffmpeg uid=1000
[ "$status" -ne 0 ] && [ "$err" = "setup: installing packages needs root: run this as root, or install sudo" ] &&
  [ -z "$calls" ] || fail "not root, without sudo: exit $status, calls: $calls; said: $err"

finish
