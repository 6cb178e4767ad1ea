#!/usr/bin/env bash
# The Windows build's merge of the golden test's sources, under Wine, with Windows paths (Wine
# shows the Linux folders as drive Z:): it must write exactly the bytes in golden/, the same
# protocol, and log the files it wrote with their drive letter and backslashes.  Usage: golden_merge_windows.sh WINE_RUN PREFIX CLI GENERATOR GOLDEN_DIR
set -euo pipefail
run=$1 prefix=$2 cli=$3 gen=$4 golden=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
win() { WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$1" 2>/dev/null; }
# The program keeps its INI file and log beside itself; all levels on.
cp "$cli" "$work/schlagmerge-cli.exe"
printf '[Logging]\r\nLevel=15\r\n' >"$work/schlagmerge-cli.INI"
"$run" "$prefix" "$gen" "$(win "$work/S1")" --year 2009 --fields 40 --work 120 --parts 60 --leases 3 --seed 1 --first-number 1
"$run" "$prefix" "$gen" "$(win "$work/S2")" --year 2009 --fields 30 --work 90 --parts 45 --leases 2 --seed 2 --first-number 15
mkdir "$work/T"
target=$(win "$work/T")
"$run" "$prefix" "$work/schlagmerge-cli.exe" merge "$(win "$work/S1")" "$(win "$work/S2")" "$target" \
  --year 2009 --yes >"$work/protocol.txt"
# The target, new each time, and the program as typed (its full path in quotes), as the Linux
# golden test spells them.
protocol=$(<"$work/protocol.txt")
protocol=${protocol//"\"$(win "$work/schlagmerge-cli.exe")\" restore"/schlagmerge-cli restore}
protocol=${protocol//"$target\\"/ZIEL/}
printf '%s\n' "${protocol//"$target"/ZIEL}" >"$work/protocol.txt"
status=0
for f in SCHL2009.DAT ARB2009.DAT FLUR2009.DAT Verpaech.dat; do
  cmp "$golden/$f" "$work/T/$f" || status=1
done
cmp "$golden/protocol.txt" "$work/protocol.txt" || status=1
[ "$(ls "$work/T" | wc -l)" -eq 4 ] || { ls "$work/T"; status=1; }
case $target in
  [A-Z]:\\*) ;;
  *) echo "not a Windows path: $target"; status=1 ;;
esac
# The log names the written field file by its full Windows path.
grep -aF "$target\\SCHL2009.DAT" "$work/Log/schlagmerge-cli.log" >/dev/null ||
  { echo "no log line names $target\\SCHL2009.DAT:"; cat "$work/Log/schlagmerge-cli.log"; status=1; }
exit $status
