# Sourced by the scripts: a headless X display and a Wine prefix with one
# persistent wineserver, so that each Windows program starts in a fraction of a
# second. start_wine_session BUILD_DIR [--own-display]; stop_wine_session ends both.
#
# Without --own-display an existing DISPLAY is used (real windows); tests
# always pass it, so they never depend on the desktop they run on.

start_wine_session() {
  local build_dir=$1 own_display=${2:-}
  export WINEPREFIX="$(cd "$build_dir" && pwd)/wineprefix"
  export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  export LIBGL_ALWAYS_SOFTWARE=1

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
  session_wineserver_pid=$(wineserver_of_prefix)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-session: creating the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
  fi
  # No window manager under Xvfb: unmanaged windows close at once instead of
  # waiting for one. A crashing program exits instead of showing a dialog.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

# The PID of the wineserver serving this session's prefix (other sessions may
# run their own at the same time).
wineserver_of_prefix() {
  local pid
  for pid in $(pgrep wineserver); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return
    fi
  done
}

stop_wine_session() {
  [ -n "${session_wineserver_pid:-}" ] && kill "$session_wineserver_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "${session_xvfb_pid:-}" ] && kill "$session_xvfb_pid" 2>/dev/null || true
  return 0
}
