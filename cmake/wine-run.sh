#!/usr/bin/env bash
# Runs a Windows program under Wine in the test run's session, whose
# environment (WINEPREFIX, WINEDEBUG, DISPLAY, a running wineserver)
# scripts/lib/wine-session.sh set up.
exec wine "$@"
