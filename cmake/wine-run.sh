#!/bin/sh
# Runs a Windows program under Wine, headless: wine-run.sh PREFIX PROGRAM [ARGS...]
# The prefix is made on first use (under a lock, since CTest starts tests in parallel). Start-up
# is cheap only while a Wine server runs for the prefix; scripts/build-windows.sh keeps one
# running (wineserver -p) for the whole test run.
set -e
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  flock "$prefix.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || "$0"' "$(dirname "$0")/wine-prefix.sh"
fi
exec wine "$@"
