#!/usr/bin/env bash
# Installs the Windows setup program silently under Wine and checks what the user gets: the
# programs in Program Files\schlagmerge, the Start-menu entry, the command line running from
# there, a merge by the installed program logging under %LOCALAPPDATA%\schlagmerge\Log; then
# uninstalls silently and checks that all it installed is gone and the user's log stayed.
# Usage: check-windows-setup.sh SETUP_EXE   (WINEPREFIX set, a Wine server running for it)
set -euo pipefail
setup=$1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
setup_failed() {
  echo "setup check: $*" >&2
  exit 1
}
drive_c=$WINEPREFIX/drive_c
inst="$drive_c/Program Files/schlagmerge"
rm -rf "$inst"

wine "$setup" /S
for exe in schlagmerge.exe schlagmerge-cli.exe schlagmerge-sample-data.exe Uninstall.exe; do
  [ -f "$inst/$exe" ] || setup_failed "$exe not installed"
done
wine "$inst/schlagmerge-cli.exe" --version | grep -q . || setup_failed "schlagmerge-cli --version says nothing"
link=$(find "$drive_c" -name 'Schlagdaten zusammenführen.lnk' -print -quit)
[ -n "$link" ] || setup_failed "no Start-menu entry"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\schlagmerge' >/dev/null 2>&1 ||
  setup_failed "no uninstall entry"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$(winepath -w "$work")
wine "$inst/schlagmerge-sample-data.exe" "$data" >/dev/null
wine "$inst/schlagmerge-cli.exe" merge "$data\\Quelle1" "$data\\Quelle2" "$data\\Ziel" --year 2009 --yes \
  >/dev/null 2>&1
[ -f "$work/Ziel/SCHL2009.DAT" ] || setup_failed "the installed program wrote no target"
log=$(find "$drive_c/users" -path '*/AppData/Local/schlagmerge/Log/schlagmerge-cli.log' -print -quit)
[ -n "$log" ] || setup_failed "no log under %LOCALAPPDATA%\\schlagmerge\\Log"
[ ! -e "$inst/Log" ] || setup_failed "the installed program logged into Program Files"

# The uninstaller copies itself away and returns at once: wait for it to finish.
wine "$inst/Uninstall.exe" /S
for _ in $(seq 60); do
  [ -e "$inst/schlagmerge.exe" ] || [ -e "$link" ] || break
  sleep 0.5
done
[ ! -e "$inst" ] || setup_failed "left behind: $(ls -A "$inst")"
[ ! -e "$link" ] || setup_failed "Start-menu entry left behind"
[ -f "$log" ] || setup_failed "the uninstaller removed the user's log"
echo "setup check: installed, merged, logged under LOCALAPPDATA, uninstalled cleanly"
