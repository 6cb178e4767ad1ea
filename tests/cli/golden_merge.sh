#!/usr/bin/env bash
# A merge of two generated sources must write exactly the bytes kept in golden/ (what the
# straightforward record-by-record merge wrote), so no change of the merge's inner workings can
# alter its output.  Usage: golden_merge.sh CLI GENERATOR GOLDEN_DIR
set -euo pipefail
cli=$1 gen=$2 golden=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/S1" --year 2009 --fields 40 --work 120 --parts 60 --leases 3 --seed 1 --first-number 1
"$gen" "$work/S2" --year 2009 --fields 30 --work 90 --parts 45 --leases 2 --seed 2 --first-number 15
mkdir "$work/T"
"$cli" merge "$work/S1" "$work/S2" "$work/T" --year 2009 --yes > "$work/protocol.txt"
# The protocol names the target where it tells how to undo the merge, with the program as typed
# (its full path outside the command path); both differ from run to run.
protocol=$(<"$work/protocol.txt")
protocol=${protocol//"$cli restore"/schlagmerge-cli restore}
printf '%s\n' "${protocol//"$work/T"/ZIEL}" >"$work/protocol.txt"
cp "$work/protocol.txt" "$work/T/"
if [ "${GOLDEN_RECORD:-}" = 1 ]; then
  cp "$work"/T/* "$golden"/
  exit 0
fi
status=0
for f in SCHL2009.DAT ARB2009.DAT FLUR2009.DAT Verpaech.dat protocol.txt; do
  cmp "$golden/$f" "$work/T/$f" || status=1
done
[ "$(ls "$work/T" | wc -l)" -eq 5 ] || { ls "$work/T"; status=1; }
exit $status
