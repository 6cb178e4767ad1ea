#!/usr/bin/env bash
# Read-only bind mounts. As the target (empty, or holding two earlier merges) the save fails with
# the file system's reason and the target stays as it was; as the sources, the merge reads them
# and writes the complete merge.
# Usage: read_only.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"

small_merges
mkdir "$work/empty.dir"
put_state "$work/merged.dir" "$work/ref-E" "$work/ref-E0"
expect new-in-empty "$work/ref-N"
expect new-over-merge "$work/ref-N" "$work/ref-E"

for start in empty merged; do
  label="read-only target, $start"
  cp -a "$work/$start.dir" "$work/T-$start"
  state "$work/T-$start" >"$work/before.tar"
  mount_ro "$work/T-$start" "$work/ro"
  merge "$work/Na" "$work/Nb" "$work/ro" "$work/run"
  rc=$?
  last_lines "$work/run.out" 2
  echo "$label: exit $rc, reason: ${last[0]#    }"
  if [ $rc -eq 3 ]; then
    check_save_failed "$label" "$work/run" "$work/before.tar" "$work/ro" \
      "Datenträger ist schreibgeschützt"
  else
    fail "$label: exit $rc, not 3: $(cat "$work/run.err")"
  fi
  unmount "$work/ro"
  check_unchanged "$label (beneath the mount)" "$work/T-$start" "$work/before.tar"
done

mount_ro "$work/Na" "$work/ro-a"
mount_ro "$work/Nb" "$work/ro-b"
for start in empty merged; do
  label="read-only sources, target $start"
  cp -a "$work/$start.dir" "$work/U-$start"
  merge "$work/ro-a" "$work/ro-b" "$work/U-$start" "$work/run"
  rc=$?
  echo "$label: exit $rc"
  [ $rc -eq 0 ] || fail "$label: exit $rc, not 0: $(cat "$work/run.err")"
  [ $start = empty ] && want=new-in-empty || want=new-over-merge
  check_written "$label" "$work/U-$start" "$work/$want.tar"
done
finish
