# Sourced by the scripts: what a script's session made, so that the next
# session to start ends what a script that was killed (SIGKILL, a closed
# terminal) left behind. A line each in the session folder's file "record"
# (scripts/lib/wine-session.sh makes the folder and exports its path as
# GLINTWHEEL_SESSION_DIR):
#   started TIME          when the script that owns the session started
#   process PID TIME      a process the session started, and when it started
#   server-folder PATH    the folder of the session's wineserver's socket
#   file PATH             a file the script removes at its end (a video growing
#                         under a temporary name, a converted sound), which
#                         the session's end removes too
# A process is known by its id and start time: once it has ended, its id may
# be given to another process, which has a later start.

# When process PID started, in clock ticks since boot; fails if it is not
# running (an ended process not yet reaped counts as ended).
process_started() {
  local stat fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  # The fields after the program's name, which may hold spaces: the state, ..., the start 20th.
  read -r -a fields <<<"${stat##*) }"
  [ "${fields[0]}" != Z ] && echo "${fields[19]}"
}

# Appends a line to the session's record; without a session, nothing.
session_record() {
  [ -n "${GLINTWHEEL_SESSION_DIR:-}" ] || return 0
  echo "$*" >>"$GLINTWHEEL_SESSION_DIR/record"
}

# session_record_process PID: a process the session started (unless it has ended).
session_record_process() {
  local started
  started=$(process_started "$1") && session_record process "$1" "$started"
}

# session_record_file PATH...: files the script makes and removes itself, unless it is killed.
session_record_file() {
  local file
  for file; do
    [[ $file == /* ]] || file=$PWD/$file
    session_record file "$file"
  done
}

# Sends SIGNAL to each process of RECORD that still runs; fails if none does.
signal_recorded_processes() {
  local signal=$1 record=$2 kind pid started none=1
  while read -r kind pid started; do
    [ "$kind" = process ] && [ "$(process_started "$pid")" = "$started" ] || continue
    kill "-$signal" "$pid" 2>/dev/null && none=0
  done <"$record"
  return $none
}

# Ends what the record of a session whose script is gone names: its
# processes (asked to end, and after five seconds made to), then its
# wineserver's folder and its files.
end_recorded_session() {
  local record=$1/record waited=0 kind rest
  [ -f "$record" ] || return 0
  while signal_recorded_processes TERM "$record"; do
    waited=$((waited + 1))
    if [ $waited -gt 50 ]; then
      signal_recorded_processes KILL "$record"
      break
    fi
    sleep 0.1
  done
  while read -r kind rest; do
    case $kind in
      server-folder) remove_server_folder "$rest" ;;
      file) rm -f -- "$rest" ;;
    esac
  done <"$record"
}

# Removes an ended wineserver's folder (Wine leaves it behind), and the folder
# that holds such folders once it is empty (Wine makes it again when needed).
remove_server_folder() {
  rm -rf -- "$1"
  rmdir -- "$(dirname -- "$1")" 2>/dev/null || true
}
