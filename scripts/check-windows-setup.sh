#!/usr/bin/env bash
# Checks the Windows setup program: its script (what its pages and entries say) holds nothing
# of CPack's placeholders and speaks only German; installed silently under Wine, the user gets
# the programs in Program Files\schlagmerge, the Start-menu entries under German names, the
# uninstall entry with its publisher, the command line running from there and a merge by the
# installed program logging under %LOCALAPPDATA%\schlagmerge\Log; the command path is left
# alone unless asked for (/SUCHPFAD), and then holds the program folder, so that the command line
# runs as typed. Uninstalled silently, all it installed is gone, the command path's entry too,
# and the user's log stayed.
# Usage: check-windows-setup.sh SETUP_EXE SETUP_SCRIPT   (SETUP_SCRIPT: the project.nsi CPack
# made it from; WINEPREFIX set, a Wine server running for it)
set -euo pipefail
setup=$1
script=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
setup_failed() {
  echo "setup check: $*" >&2
  exit 1
}
# The texts of the pages and entries are the script's strings and the one language's (German)
# texts of NSIS; comments and the build machine's paths (CPack's staging folder) are no texts.
[ -f "$script" ] || setup_failed "no setup script $script"
texts=$(sed -e '1s/^\xEF\xBB\xBF//' -e '/^[[:space:]]*[;#]/d' \
  -e 's|"[^"]*/_CPack_Packages/[^"]*"|""|g' "$script")
for placeholder in CPack "No license provided" MUI_PAGE_LICENSE; do
  ! grep -qF "$placeholder" <<<"$texts" || setup_failed "the setup script holds \"$placeholder\""
done
languages=$(grep -o 'MUI_LANGUAGE "[^"]*"' <<<"$texts" | sort -u)
[ "$languages" = 'MUI_LANGUAGE "German"' ] || setup_failed "the setup speaks: $languages"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
drive_c=$WINEPREFIX/drive_c
inst="$drive_c/Program Files/schlagmerge"
windows_inst='C:\Program Files\schlagmerge'
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Schlagdaten zusammenführen"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\schlagmerge'
rm -rf "$inst"

# user_path: the Path of the user's own environment, "" without one.
user_path() {
  { wine reg query 'HKCU\Environment' /v Path 2>/dev/null || true; } | tr -d '\r' |
    sed -n 's/^ *Path *REG_[A-Z_]*SZ *//p'
}
# registry_value NAME: a text value of the uninstall entry, read from an export (UTF-16), since
# reg query writes umlauts in the console's code page.
registry_value() {
  wine reg export "$uninstall_key" "$(winepath -w "$work/entry.reg")" /y >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$work/entry.reg" | tr -d '\r' | sed -n "s/^\"$1\"=\"\(.*\)\"\$/\1/p"
}
# uninstall: the uninstaller copies itself away and returns at once: wait for it to finish.
uninstall() {
  wine "$inst/Uninstall.exe" /S
  for _ in $(seq 60); do
    [ -e "$inst/schlagmerge.exe" ] || [ -e "$menu" ] || break
    sleep 0.5
  done
}

path_before=$(user_path)
wine "$setup" /S
for exe in schlagmerge.exe schlagmerge-cli.exe schlagmerge-sample-data.exe Uninstall.exe; do
  [ -f "$inst/$exe" ] || setup_failed "$exe not installed"
done
wine "$inst/schlagmerge-cli.exe" --version | grep -q . || setup_failed "schlagmerge-cli --version says nothing"
entries=$(ls "$menu" 2>/dev/null) || setup_failed "no Start-menu folder"
expected=$(printf '%s\n' "Schlagdaten zusammenführen (Befehlszeile).lnk" \
  "Schlagdaten zusammenführen deinstallieren.lnk" "Schlagdaten zusammenführen.lnk" | sort)
[ "$(sort <<<"$entries")" = "$expected" ] || setup_failed "Start-menu entries: $entries"
[ "$(registry_value DisplayName)" = "Schlagdaten zusammenführen" ] ||
  setup_failed "uninstall entry named '$(registry_value DisplayName)'"
[ "$(registry_value Publisher)" = "schlagmerge-Projekt" ] ||
  setup_failed "publisher '$(registry_value Publisher)'"
[ "$(user_path)" = "$path_before" ] || setup_failed "the command path changed unasked: $(user_path)"

data=$(winepath -w "$work")
wine "$inst/schlagmerge-sample-data.exe" "$data" >/dev/null
wine "$inst/schlagmerge-cli.exe" merge "$data\\Quelle1" "$data\\Quelle2" "$data\\Ziel" --year 2009 --yes \
  >/dev/null 2>&1
[ -f "$work/Ziel/SCHL2009.DAT" ] || setup_failed "the installed program wrote no target"
log=$(find "$drive_c/users" -path '*/AppData/Local/schlagmerge/Log/schlagmerge-cli.log' -print -quit)
[ -n "$log" ] || setup_failed "no log under %LOCALAPPDATA%\\schlagmerge\\Log"
[ ! -e "$inst/Log" ] || setup_failed "the installed program logged into Program Files"

uninstall
[ ! -e "$inst" ] || setup_failed "left behind: $(ls -A "$inst")"
[ ! -e "$menu" ] || setup_failed "Start-menu entries left behind: $(ls -A "$menu")"
[ -f "$log" ] || setup_failed "the uninstaller removed the user's log"

# Asked for, the program folder goes onto the user's command path, once, and the command line
# runs as typed in a new console; the uninstaller takes it off again.
wine "$setup" /S /SUCHPFAD
[ "$(user_path)" = "${path_before:+$path_before;}$windows_inst" ] ||
  setup_failed "the command path is '$(user_path)'"
wine cmd /c "schlagmerge-cli --version" 2>/dev/null | grep -q '^schlagmerge-cli ' ||
  setup_failed "schlagmerge-cli does not run as typed with the command path"
uninstall
[ "$(user_path)" = "$path_before" ] || setup_failed "the uninstaller left the command path '$(user_path)'"
[ ! -e "$inst" ] || setup_failed "left behind: $(ls -A "$inst")"
echo "setup check: German texts and entries, installed, merged, logged under LOCALAPPDATA," \
  "command path only on request, uninstalled cleanly"
