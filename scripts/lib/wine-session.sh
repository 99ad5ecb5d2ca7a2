# Sourced by the scripts: a headless X display and a Wine session of their
# own, with one persistent wineserver, so that each Windows program starts in
# a fraction of a second. start_wine_session BUILD_DIR [--own-display];
# stop_wine_session ends the session.
#
# Without --own-display an existing DISPLAY is used (real windows); tests
# always pass it, so they never depend on the desktop they run on.
#
# Scripts of one checkout run side by side, each in a session of its own: a
# wineserver serves one prefix, and its programs see the screen of the X
# display it was started with, so two sessions cannot share one. Each session
# runs in its own copy of the build folder's prefix (BUILD_DIR/wineprefix,
# made once), under BUILD_DIR/wine-sessions/PID/, PID the process that started
# it: the files are hard links, the registry files copies of their own, so the
# copy takes milliseconds and what a session changes goes away with it, but
# for the users' roaming settings folders, which are the prefix's own.
#
# A session ends with what it made gone, in /tmp too (its wineserver's
# folder, its sound client's runtime folder); a session whose script was
# killed is ended by the next one to start (scripts/lib/session-record.sh).
# Under the X server of its own no window manager runs, and the windows are
# left unmanaged; on the user's display they are managed as any program's.

source "$(dirname "${BASH_SOURCE[0]}")/session-record.sh"

# Prints "wine-session: WHAT" on stderr and fails.
wine_session_failed() {
  echo "wine-session: $1" >&2
  return 1
}

start_wine_session() {
  local build_dir=$1 own_display=${2:-}
  local build_path
  build_path=$(cd "$build_dir" 2>/dev/null && pwd) || wine_session_failed "no build folder $build_dir" || return 1
  export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  # Mesa's software renderer draws with as many threads as the session may use CPUs,
  # not one for every CPU of the machine.
  export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=${LP_NUM_THREADS:-$(nproc)}
  # Wine's and Mesa's caches, settings and data stay in the build folder, out
  # of $HOME: the menu entries and file associations Wine makes go there too.
  # (Disabling winemenubuilder instead leaves a reference to the std handles
  # of a program that has ended, so a test cannot reopen its output files.)
  export XDG_CACHE_HOME="$build_path/xdg/cache" XDG_CONFIG_HOME="$build_path/xdg/config"
  export XDG_DATA_HOME="$build_path/xdg/data" MESA_SHADER_CACHE_DIR="$build_path/xdg/cache/mesa_shader_cache"
  mkdir -p "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" ||
    wine_session_failed "cannot make Wine's folders in $build_path/xdg" || return 1

  session_xvfb_pid=
  if [ -n "$own_display" ] || [ -z "${DISPLAY:-}" ]; then
    start_session_display || return 1
  fi

  # One session at a time makes the prefix or copies it.
  local sessions=$build_path/wine-sessions lock
  mkdir -p "$sessions" || wine_session_failed "cannot make the folder $sessions" || return 1
  exec {lock}>"$sessions/.lock"
  flock "$lock"
  local made=0
  session_dir=$sessions/$BASHPID
  # The lock is not handed to the programs started meanwhile: they would hold it as long as they run.
  {
    end_stale_sessions "$sessions" &&
      prepare_wine_prefix "$build_path/wineprefix" &&
      copy_wine_prefix "$build_path/wineprefix" "$session_dir" &&
      start_session_wineserver
  } {lock}>&- && made=1
  exec {lock}>&-
  [ $made = 1 ] || return 1
  # The session's services and desktop start now, writing nowhere: started by
  # the first program, they would hold its standard output and error (a
  # test's pipes) until the session ends.
  wineboot </dev/null >/dev/null 2>&1 || wine_session_failed "Wine's services did not start in $WINEPREFIX" ||
    return 1
  # Recorded too: should the wineserver be gone, they would outlive it.
  local service
  for service in $(prefix_processes); do session_record_process "$service"; done
}

# A PulseAudio server of the session's own with a null sink as the default
# sound device: Wine's sound driver plays into it as into a sound card, and the
# sink's monitor records what was played. Its runtime, state and cookie stay
# in the session's folder, out of $HOME. Called after start_wine_session, it
# exports PULSE_SERVER (and GLINTWHEEL_SOUND_MONITOR, the source to record)
# for what runs after it; without the server it says why and returns 1.
start_sound_server() {
  local pulse=$session_dir/pulse
  mkdir -p "$pulse/runtime" "$pulse/state" "$pulse/home"
  export PULSE_RUNTIME_PATH="$pulse/runtime" PULSE_STATE_PATH="$pulse/state" PULSE_COOKIE="$pulse/cookie"
  export PULSE_SERVER="unix:$pulse/runtime/native" GLINTWHEEL_SOUND_MONITOR=glintwheel.monitor
  if ! command -v pulseaudio >/dev/null 2>&1; then
    echo "wine-session: pulseaudio is not installed: no sound device (bash scripts/setup.sh installs it)" >&2
    unset PULSE_SERVER GLINTWHEEL_SOUND_MONITOR
    return 1
  fi
  # As root the server warns that it is meant for a user; a server of its
  # own, in its own folders, is what it warns about.
  HOME="$pulse/home" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    --load="module-null-sink sink_name=glintwheel rate=44100" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse/runtime/native" >"$pulse/server.log" 2>&1 &
  session_pulse_pid=$!
  session_record_process "$session_pulse_pid"
  local waited=0
  until pactl info >/dev/null 2>&1; do
    sleep 0.1
    waited=$((waited + 1))
    if [ $waited -gt 100 ] || ! kill -0 "$session_pulse_pid" 2>/dev/null; then
      echo "wine-session: the sound server did not start: $(tail -n 1 "$pulse/server.log")" >&2
      stop_sound_server
      unset PULSE_SERVER GLINTWHEEL_SOUND_MONITOR
      return 1
    fi
  done
  keep_sink_prompt "$pulse"
}

# A null sink that nothing plays into or records renders silence ahead in
# blocks of its longest latency, 2 s, and a stream that starts meanwhile
# waits behind the rest of the block. Wine's driver does not see it (its
# stream's clock counts from the start), so the sound was heard up to 2 s
# after the ticks of its moments. A recording of the monitor at 5 ms, for the
# server's life, keeps the sink at that latency, so that it takes a new
# stream at once as a sound card's sink does; the block it rendered when it
# was loaded plays out first.
keep_sink_prompt() {
  parec --raw --latency-msec=5 -d glintwheel.monitor >/dev/null 2>>"$1/server.log" &
  session_keeper_pid=$!
  local waited=0 latency
  while latency=$(pactl list sinks | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p') &&
    [ "${latency:-0}" -gt 50000 ] && [ $waited -lt 30 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
}

stop_sound_server() {
  if [ -n "${session_keeper_pid:-}" ]; then
    kill "$session_keeper_pid" 2>/dev/null || true
    wait "$session_keeper_pid" 2>/dev/null || true
    session_keeper_pid=
  fi
  if [ -n "${session_pulse_pid:-}" ]; then
    kill "$session_pulse_pid" 2>/dev/null || true
    wait "$session_pulse_pid" 2>/dev/null || true
    session_pulse_pid=
  fi
  return 0
}

# A headless X server, its screen larger than the largest window (Wine clamps
# a window bigger than the screen); sets DISPLAY and session_xvfb_pid.
start_session_display() {
  command -v Xvfb >/dev/null || wine_session_failed "Xvfb is not installed (bash scripts/setup.sh installs it)" ||
    return 1
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$fd_file" 2>/dev/null &
  session_xvfb_pid=$!
  local waited=0
  while [ ! -s "$fd_file" ]; do
    sleep 0.1
    waited=$((waited + 1))
    if [ $waited -gt 100 ] || ! kill -0 "$session_xvfb_pid" 2>/dev/null; then
      rm -f "$fd_file"
      wine_session_failed "Xvfb did not start"
      return 1
    fi
  done
  export DISPLAY=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
}

# Ends what the sessions of scripts that are gone left behind (a script killed
# before it could stop its session): every Wine process of its prefix, what
# its record names, its folder. A session is its script's while a process of
# the folder's id runs that started when the record says (any process of that
# id, for a session of scripts that kept no record).
end_stale_sessions() {
  local session pid started
  for session in "$1"/*/; do
    [ -d "$session" ] || continue
    session=${session%/} pid=${session##*/}
    started=$(sed -n 's/^started //p' "$session/record" 2>/dev/null)
    if [ -n "$started" ]; then
      [ "$(process_started "$pid")" = "$started" ] && continue
    else
      kill -0 "$pid" 2>/dev/null && continue
    fi
    WINEPREFIX=$session/prefix wineserver -k 2>/dev/null
    end_recorded_session "$session"
    rm -rf "$session" || wine_session_failed "cannot remove the ended session $session" || return 1
  done
}

# The settings every session needs, in the prefix the sessions copy: a
# crashing program exits instead of showing a dialog. A prefix made with
# other settings gets these.
wine_prefix_settings="no crash dialog; windows managed on the user's display"

# Makes the prefix the sessions copy, once, with the settings. Its own
# wineserver is ended, and its folder removed, before any session copies it.
prepare_wine_prefix() {
  local prefix=$1 log
  [ "$(cat "$prefix/.glintwheel-session" 2>/dev/null)" = "$wine_prefix_settings" ] && return 0
  log=$(mktemp)
  (
    export WINEPREFIX=$prefix
    if [ ! -f "$prefix/system.reg" ]; then
      echo "wine-session: creating the Wine prefix $prefix"
      mkdir -p "$prefix" && wineboot -i >"$log" 2>&1 ||
        wine_session_failed "wineboot could not create the Wine prefix $prefix: $(tail -n 3 "$log")" || exit 1
    fi
    # Earlier prefixes left every session's windows unmanaged.
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >"$log" 2>&1 ||
      wine_session_failed "cannot set the Wine prefix's registry settings in $prefix: $(tail -n 3 "$log")" || exit 1
    server=$(listening_wineserver)
    wineserver -k 2>/dev/null
    wineserver -w
    [ -z "$server" ] || remove_server_folder "${server#* }"
    echo "$wine_prefix_settings" >"$prefix/.glintwheel-session"
  )
  local status=$?
  rm -f "$log"
  return $status
}

# The prefix's files linked into the session's folder; the files Wine
# rewrites in place (the registry, the update stamp) copied. The folder's
# record begins with its script's start and the X server of its own.
copy_wine_prefix() {
  local prefix=$1 session=$2 file owner=$BASHPID
  rm -rf "$session"
  mkdir -p "$session" && cp -a --link "$prefix" "$session/prefix" ||
    wine_session_failed "cannot copy the Wine prefix $prefix into $session" || return 1
  for file in "$prefix"/*.reg "$prefix"/.update-timestamp; do
    [ -f "$file" ] || continue
    cp -a --remove-destination "$file" "$session/prefix/" ||
      wine_session_failed "cannot copy $file into $session" || return 1
  done
  link_user_settings "$prefix" "$session/prefix" || return 1
  export GLINTWHEEL_SESSION_DIR=$session
  session_record started "$(process_started "$owner")"
  if [ -n "$session_xvfb_pid" ]; then
    session_record_process "$session_xvfb_pid"
    # No window manager there: unmanaged windows close at once instead of
    # waiting for one, two seconds each.
    printf '\n[Software\\\\Wine\\\\X11 Driver]\n"Managed"="N"\n' >>"$session/prefix/user.reg"
  fi
}

# What programs keep for the user (the player's snapshots, any setting)
# outlives the session: each user's roaming settings folder in the session's
# prefix is a link to the prefix's own. A link to the folder, not links to its
# files: a file rewritten under a temporary name and renamed would lose a link.
link_user_settings() {
  local prefix=$1 copy=$2 roaming
  for roaming in "$prefix"/drive_c/users/*/AppData/Roaming; do
    [ -d "$roaming" ] || continue
    rm -rf "$copy/${roaming#"$prefix"/}" && ln -s "$roaming" "$copy/${roaming#"$prefix"/}" ||
      wine_session_failed "cannot link the settings folder $roaming into $copy" || return 1
  done
}

# The session's wineserver, persistent, and the folder of its socket (Wine
# makes it in /tmp or /run/user/UID and leaves it behind), both recorded.
# The session's sound clients keep their runtime folder in the session's
# folder rather than in a /tmp/pulse-* of their own, unless the desktop gives
# them one (XDG_RUNTIME_DIR).
start_session_wineserver() {
  export WINEPREFIX="$session_dir/prefix"
  [ -n "${XDG_RUNTIME_DIR:-}${PULSE_RUNTIME_PATH:-}" ] || export PULSE_RUNTIME_PATH=$session_dir/pulse/runtime
  local server
  wineserver -p && server=$(listening_wineserver) ||
    wine_session_failed "the wineserver of $WINEPREFIX did not start" || return 1
  session_record_process "${server%% *}"
  session_record server-folder "${server#* }"
}

# The ids of the processes that run in WINEPREFIX: Wine's programs, its
# services and its wineserver (grep reads each process's environment itself:
# one that ends meanwhile is no error).
prefix_processes() {
  # Listed here, before grep and its shell start: they run in WINEPREFIX too.
  local environ processes=(/proc/[0-9]*/environ)
  for environ in $(grep -lsxzF "WINEPREFIX=$WINEPREFIX" "${processes[@]}"); do
    environ=${environ#/proc/}
    echo "${environ%/environ}"
  done
}

# "PID FOLDER": the id of the wineserver of WINEPREFIX and the folder of its
# socket, once it listens there (it changes into that folder, a moment after
# wineserver -p has returned); fails if there is none within five seconds.
listening_wineserver() {
  local pid name folder waited
  for waited in $(seq 250); do
    for pid in $(prefix_processes); do
      read -r name 2>/dev/null <"/proc/$pid/comm" && [[ $name == wineserver* ]] &&
        folder=$(readlink "/proc/$pid/cwd") && [[ ${folder##*/} == server-* ]] || continue
      echo "$pid $folder"
      return 0
    done
    sleep 0.02
  done
  return 1
}

# Ends the session's wineserver, which ends every Wine process of the
# session's prefix (services, explorer, devices and the programs), waits
# until it is gone, then what the session's record names (its X server, its
# wineserver's folder, files its script made), and removes the session's
# folder. The sound server ends first. Safe to call twice.
stop_wine_session() {
  stop_sound_server
  if [ -n "${session_dir:-}" ]; then
    WINEPREFIX=$session_dir/prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$session_dir/prefix wineserver -w 2>/dev/null || true
    # Under the sessions' lock: a session starting meanwhile may need the
    # folder that holds the wineservers' folders, which this may remove.
    local lock
    if exec {lock}>"${session_dir%/*}/.lock"; then
      flock "$lock"
      end_recorded_session "$session_dir" {lock}>&-
      exec {lock}>&-
    fi
    rm -rf "$session_dir"
    session_dir=
    unset GLINTWHEEL_SESSION_DIR
  fi
  if [ -n "${session_xvfb_pid:-}" ]; then
    kill "$session_xvfb_pid" 2>/dev/null || true
    wait "$session_xvfb_pid" 2>/dev/null || true
    session_xvfb_pid=
  fi
}

# Prints "PID command line" for each process still running in this session's
# prefix, waiting up to five seconds for the last ones to go.
wine_session_leftovers() {
  local tries pid found
  for tries in $(seq 50); do
    found=
    for pid in $(prefix_processes); do
      [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
      found+="$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)"$'\n'
    done
    [ -z "$found" ] && return 0
    sleep 0.1
  done
  printf '%s' "$found"
}
