#!/usr/bin/env bash
# Fails when a fact that has one home is defined again elsewhere: each line
# below is a pattern of the fact's definition and the one file that may hold
# it. Tests may restate the host's numbers; they are not searched.
# Usage: check-facts.sh SOURCE_DIR
set -euo pipefail
cd "$1"
facts=(
  'k(Min|Max)(BeatsPerMinute|TicksPerBeat) *=|kSameMoment *=|1e-9|player/song/Tempo.h'
  'FramePeriodMs *=|FramesPerSecond *=|FrameIntervalMs *=|common/FramePeriod.h'
  'ChoosePixelFormat *\(|SetPixelFormat *\(|display/GlContext.h'
  '"/Video\\n|machine/Commands.h'
  'WidthOf *\(|ValueBytes *\(int|player/host/HostAbi.h'
  '= *256;|player/host/MachineMenu.h machine/Commands.h'
  '0x95;|player/host/MachineMenu.cpp'
)
status=0
for fact in "${facts[@]}"; do
  pattern=${fact%|*}
  homes=" ${fact##*|} "
  while IFS=: read -r file line text; do
    [[ $homes == *" $file "* ]] && continue
    echo "$file:$line: defined again, its home is ${fact##*|}: ${text#"${text%%[![:space:]]*}"}" >&2
    status=1
  done < <(grep -rnE --include='*.cpp' --include='*.h' --exclude-dir='build*' --exclude-dir=dist \
                --exclude-dir=tests --exclude-dir=testsupport -- "$pattern" . | sed 's#^\./##')
done
exit "$status"
