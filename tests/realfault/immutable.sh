#!/usr/bin/env bash
# A target file that cannot be replaced: chattr +i on each data file and each backup of a target
# that holds an earlier merge and its backups. The merge ends with exit 3 before anything is
# changed, names exactly that file, leaves no temporary file; the target is byte for byte as
# before and, read as a source afterwards, is merged as it is (never a mix).
# Usage: immutable.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
command -v chattr >/dev/null || skip "chattr is not available"
probe=$work/probe-file
: >"$probe"
chattr +i "$probe" 2>/dev/null || skip "the file system of $work takes no immutable flag"
chattr -i "$probe"

small_merges
put_state "$work/start.dir" "$work/ref-E" "$work/ref-E0"
state "$work/start.dir" >"$work/start.tar"
T=$work/T
more_cleanup() { [ -d "$T" ] && chattr -R -i "$T" 2>/dev/null; }

for name in "${DATA[@]}" "${BAKS[@]}"; do
  rm -rf "$T"
  cp -a "$work/start.dir" "$T"
  chattr +i "$T/$name"
  merge "$work/Na" "$work/Nb" "$T" "$work/run"
  rc=$?
  chattr -i "$T/$name"
  [ $rc -eq 3 ] || fail "$name: exit $rc: $(cat "$work/run.err")"
  check_save_failed "$name" "$work/run" "$work/start.tar" "$T" \
    "Die Datei ist gegen jede Änderung gesperrt"
  [ "$failed_file" = "$name" ] || fail "$name: the protocol names $failed_file"
  # Read as a source, the target gives what it held before: source 1 of a merge.
  chattr +i "$T/$name"
  merge "$T" "$work/Nb" "$work/read-$name" "$work/read"
  rc=$?
  chattr -i "$T/$name"
  [ $rc -eq 0 ] || fail "$name: reading the target afterwards: exit $rc: $(cat "$work/read.err")"
  merge "$work/start.dir" "$work/Nb" "$work/ref-read-$name" "$work/ref-read" ||
    die "reference read failed"
  cmp -s "$work/read-$name/SCHL2009.DAT" "$work/ref-read-$name/SCHL2009.DAT" &&
    cmp -s "$work/read-$name/ARB2009.DAT" "$work/ref-read-$name/ARB2009.DAT" &&
    cmp -s "$work/read-$name/FLUR2009.DAT" "$work/ref-read-$name/FLUR2009.DAT" ||
    fail "$name: the target read as a source gave another merge"
  echo "$name immutable: exit 3, named, target unchanged"
done
finish
