#!/usr/bin/env bash
# A merge into a small tmpfs, swept page by page from "nothing fits" to "everything fits", so that
# the file system runs full in every new file and the journal in turn (never in a backup, another
# name of the file it replaces); the target is
# empty, holds one earlier merge, or two (backups present). Each run must either write the
# complete merge (exit 0) or fail the save leaving the target byte for byte as it was (exit 3).
# Usage: disk_full.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"

# Files of two or three pages, so that the sweep stays short and still ends in every file's first
# page and in a later one.
small_merges
# The targets before and after; tmpfs roots are made with mode 755, like these folders.
mkdir "$work/empty.dir"
put_state "$work/one-merge.dir" "$work/ref-E"
put_state "$work/two-merges.dir" "$work/ref-E" "$work/ref-E0"
expect new-in-empty "$work/ref-N"
expect new-over-merge "$work/ref-N" "$work/ref-E"

pages_of() {
  local total=0 f size
  for f in "$@"; do
    size=$(stat -c %s "$f")
    total=$((total + (size + 4095) / 4096))
  done
  echo "$total"
}
new_pages=$(pages_of "${DATA[@]/#/$work/ref-N/}")
old_pages=$(pages_of "${DATA[@]/#/$work/ref-E/}")
older_pages=$(pages_of "${DATA[@]/#/$work/ref-E0/}")

declare -A hits=()
mnt=$work/mnt
for start in empty one-merge two-merges; do
  case $start in
    empty) used=0 staged=$new_pages written_state=new-in-empty ;;
    one-merge) used=$old_pages staged=$((new_pages + old_pages)) written_state=new-over-merge ;;
    two-merges)
      used=$((old_pages + older_pages)) staged=$((new_pages + old_pages))
      written_state=new-over-merge
      ;;
  esac
  written=0 refused=0
  # One page more for the journal, one more to spare.
  for ((pages = (used > 0 ? used : 1); pages <= used + staged + 2; pages++)); do
    label="$start, $pages pages"
    mount_tmpfs "$mnt" "$pages"
    cp -a "$work/$start.dir/." "$mnt/" || die "cp into $mnt"
    state "$mnt" >"$work/before.tar"
    merge "$work/Na" "$work/Nb" "$mnt" "$work/run"
    rc=$?
    case $rc in
      0)
        written=$((written + 1))
        check_written "$label" "$mnt" "$work/$written_state.tar"
        ;;
      3)
        refused=$((refused + 1))
        check_save_failed "$label" "$work/run" "$work/before.tar" "$mnt" \
          "Kein Platz mehr auf dem Datenträger"
        file=$failed_file
        has_text "$work/run.err" "Fehler: Bak Datei von $mnt/" && file="backup of $file"
        hits[$file]=$((${hits[$file]:-0} + 1))
        ;;
      *) fail "$label: exit $rc: $(cat "$work/run.err")" ;;
    esac
    unmount "$mnt"
  done
  echo "$start: $refused sizes failed the save, $written wrote the merge"
  ((written > 0)) || fail "$start: no size was large enough"
  ((refused > 0)) || fail "$start: no size was too small"
done

echo "the file system ran full in:"
for file in "${!hits[@]}"; do echo "  $file: ${hits[$file]} sizes"; done | sort
for file in "${DATA[@]}" .schlagmerge.journal; do
  [ -n "${hits[$file]:-}" ] || fail "no size made the save fail in $file"
done
# A backup is another name of the file it replaces: it needs no room.
for file in "${DATA[@]/#/backup of }"; do
  [ -z "${hits[$file]:-}" ] || fail "the file system ran full in the $file"
done
finish
