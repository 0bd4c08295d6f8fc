#!/usr/bin/env bash
# run-under-wine.sh PREFIX PROGRAM [ARGUMENT...]: runs a Windows program
# under Wine in the 64-bit Wine prefix PREFIX, quietly and without a dialog
# (with no PROGRAM, only sets the prefix up; the configure does that once):
# the prefix is set up on first use (one process does it while the others
# wait), Wine's own messages are off, the Mono and Gecko installers it would
# offer are turned off, a crash ends the program instead of starting Wine's
# debugger, and Linux's DISPLAY is not handed on to Windows programs. The
# program's exit status is this script's.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

ready=$WINEPREFIX.ready
if [[ ! -e $ready ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [[ ! -e $ready ]]; then
      wineboot --init >"$WINEPREFIX.log" 2>&1
      # A program that crashes ends at once, instead of waiting in winedbg.
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /d false /f >>"$WINEPREFIX.log" 2>&1
      # Wine hands Linux's DISPLAY on to Windows programs, where there is
      # none, and freeglut for Windows takes it for a display device's name
      # and warns that it cannot open it. Windows programs get Windows' name
      # of the whole display instead; Wine's X11 driver still reads Linux's.
      wine reg add 'HKCU\Environment' /v DISPLAY /d DISPLAY /f \
        >>"$WINEPREFIX.log" 2>&1
      wineserver --wait
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
(($#)) || exit 0
exec wine "$@"
