#!/usr/bin/env bash
# Runs a Windows program under Wine with the environment the test script set up
# (WINEPREFIX, DISPLAY, a running wineserver). Wine's own chatter stays quiet.
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$@"
