# Sourced by the scripts: a headless X display and a Wine prefix with one
# persistent wineserver, so that each Windows program starts in a fraction of a
# second. start_wine_session BUILD_DIR [--own-display]; stop_wine_session ends both.
#
# Without --own-display an existing DISPLAY is used (real windows); tests
# always pass it, so they never depend on the desktop they run on.

start_wine_session() {
  local build_dir=$1 own_display=${2:-}
  local build_path
  build_path="$(cd "$build_dir" && pwd)"
  export WINEPREFIX="$build_path/wineprefix"
  export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  export LIBGL_ALWAYS_SOFTWARE=1
  # Wine's and Mesa's caches, settings and data stay in the build folder, out
  # of $HOME: the menu entries and file associations Wine makes go there too.
  # (Disabling winemenubuilder instead leaves a reference to the std handles
  # of a program that has ended, so a test cannot reopen its output files.)
  export XDG_CACHE_HOME="$build_path/xdg/cache" XDG_CONFIG_HOME="$build_path/xdg/config"
  export XDG_DATA_HOME="$build_path/xdg/data" MESA_SHADER_CACHE_DIR="$build_path/xdg/cache/mesa_shader_cache"
  mkdir -p "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

  session_xvfb_pid=
  if [ -n "$own_display" ] || [ -z "${DISPLAY:-}" ]; then
    local fd_file
    fd_file=$(mktemp)
    # Larger than the largest window: Wine clamps a window bigger than the screen.
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$fd_file" 2>/dev/null &
    session_xvfb_pid=$!
    local waited=0
    while [ ! -s "$fd_file" ]; do
      sleep 0.1
      waited=$((waited + 1))
      if [ $waited -gt 100 ] || ! kill -0 "$session_xvfb_pid" 2>/dev/null; then
        echo "wine-session: Xvfb did not start" >&2
        return 1
      fi
    done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
  fi

  mkdir -p "$WINEPREFIX"
  wineserver -p
  session_wineserver_started=1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-session: creating the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
  fi
  # No window manager under Xvfb: unmanaged windows close at once instead of
  # waiting for one. A crashing program exits instead of showing a dialog.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

# Ends the prefix's wineserver, which ends every Wine process of the prefix
# (services, explorer, devices and the programs), waits until it is gone, then
# ends the X display. Safe to call twice.
stop_wine_session() {
  if [ -n "${session_wineserver_started:-}" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    session_wineserver_started=
  fi
  if [ -n "${session_xvfb_pid:-}" ]; then
    kill "$session_xvfb_pid" 2>/dev/null || true
    wait "$session_xvfb_pid" 2>/dev/null || true
    session_xvfb_pid=
  fi
  return 0
}

# Prints "PID command line" for each process still running in this session's
# prefix, waiting up to five seconds for the last ones to go.
wine_session_leftovers() {
  local tries pid found
  for tries in $(seq 50); do
    found=
    for pid in $(ls /proc | grep -xE '[0-9]+'); do
      [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
      # grep opens the file itself: a process that ends meanwhile is no error.
      if grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null; then
        found+="$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)"$'\n'
      fi
    done
    [ -z "$found" ] && return 0
    sleep 0.1
  done
  printf '%s' "$found"
}
