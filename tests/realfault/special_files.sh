#!/usr/bin/env bash
# Names that are there but no regular file: a FIFO, a link to a device, a folder, a link loop.
# In a source, each of the four files ends the merge before anything is written (exit 1, a box
# naming the path and the reason); in a target holding earlier merges, each data file and a folder
# where a backup belongs fail the save (exit 3) and leave the target as it was; a FIFO or device
# link where a backup belongs is replaced by the backup. Nothing may hang (all runs under timeout).
# Usage: special_files.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"

small_merges
put_state "$work/target.dir" "$work/ref-E" "$work/ref-E0"
expect written "$work/ref-N" "$work/ref-E"

# make_special PATH KIND
make_special() {
  case $2 in
    fifo) mkfifo "$1" ;;
    device) ln -s /dev/zero "$1" ;;
    folder) mkdir "$1" ;;
    loop) ln -s "$(basename "$1")" "$1" ;;
  esac
}
reason_of() {
  case $1 in
    fifo | device) echo "Keine reguläre Datei" ;;
    folder) echo "Ist ein Ordner" ;;
    loop) echo "Zu viele Ebenen symbolischer Verknüpfungen" ;;
  esac
}
KINDS=(fifo device folder loop)
declare -A exits=()
runs=0

# In a source: merge refused, target unchanged.
for side in a b; do
  for f in "${DATA[@]}"; do
    for kind in "${KINDS[@]}"; do
      label="source $side, $f as $kind"
      src=$work/src
      rm -rf "$src" "$work/T"
      cp -a "$work/N$side" "$src"
      rm "$src/$f"
      make_special "$src/$f" "$kind"
      cp -a "$work/target.dir" "$work/T"
      state "$work/T" >"$work/before.tar"
      state "$src" >"$work/src.tar"
      if [ $side = a ]; then
        merge "$src" "$work/Nb" "$work/T" "$work/run"
      else
        merge "$work/Na" "$src" "$work/T" "$work/run"
      fi
      rc=$?
      runs=$((runs + 1)) exits["source, exit $rc"]=$((${exits["source, exit $rc"]:-0} + 1))
      [ $rc -eq 1 ] || fail "$label: exit $rc, not 1"
      has_line "$work/run.err" \
        "Fehler: Die Datei $src/$f konnte nicht gelesen werden: $(reason_of "$kind")" ||
        fail "$label: no box naming the file: $(cat "$work/run.err")"
      check_unchanged "$label" "$work/T" "$work/before.tar"
      check_state "$label" "$src" "$work/src.tar" "the source changed"
    done
  done
done

# The check command reads the year files the same way: no hang, the same box, nothing written.
for f in "${DATA[@]:0:3}"; do
  for kind in fifo device; do
    label="check, $f as $kind"
    rm -rf "$work/src"
    cp -a "$work/Na" "$work/src"
    rm "$work/src/$f"
    make_special "$work/src/$f" "$kind"
    state "$work/src" >"$work/src.tar"
    timeout 60 "$cli" check "$work/src" --year 2009 --yes >"$work/run.out" 2>"$work/run.err"
    rc=$?
    runs=$((runs + 1)) exits["check, exit $rc"]=$((${exits["check, exit $rc"]:-0} + 1))
    [ $rc -eq 1 ] || fail "$label: exit $rc, not 1"
    has_line "$work/run.err" \
      "Fehler: Die Datei $work/src/$f konnte nicht gelesen werden: $(reason_of "$kind")" ||
      fail "$label: no box naming the file: $(cat "$work/run.err")"
    check_state "$label" "$work/src" "$work/src.tar" "the folder changed"
  done
done

# In the target (holding two earlier merges): name, kind, expected exit.
TARGET_CASES=()
for f in "${DATA[@]}"; do
  for kind in "${KINDS[@]}"; do TARGET_CASES+=("$f $kind 3"); done
done
for b in "${BAKS[@]}"; do
  TARGET_CASES+=("$b folder 3" "$b fifo 0" "$b device 0")
done
for case in "${TARGET_CASES[@]}"; do
  read -r name kind want <<<"$case"
  label="target, $name as $kind"
  rm -rf "$work/T"
  cp -a "$work/target.dir" "$work/T"
  rm "$work/T/$name"
  make_special "$work/T/$name" "$kind"
  state "$work/T" >"$work/before.tar"
  merge "$work/Na" "$work/Nb" "$work/T" "$work/run"
  rc=$?
  runs=$((runs + 1)) exits["target, exit $rc"]=$((${exits["target, exit $rc"]:-0} + 1))
  if [ $rc -ne "$want" ]; then
    fail "$label: exit $rc, not $want: $(cat "$work/run.err")"
  elif [ "$want" = 3 ]; then
    check_save_failed "$label" "$work/run" "$work/before.tar" "$work/T" "$(reason_of "$kind")"
    case $name in
      Verpaech.bak) data=Verpaech.dat ;;
      *.bak) data=${name%.bak}.DAT ;;
      *) data=$name ;;
    esac
    [ "$failed_file" = "$data" ] || fail "$label: the protocol names $failed_file, not $data"
  else
    # The backup takes the place of whatever was there; /dev/zero is only a link's target.
    check_written "$label" "$work/T" "$work/written.tar"
  fi
done
echo "$runs runs, each under a timeout:"
for k in "${!exits[@]}"; do echo "  $k: ${exits[$k]}"; done | sort
finish
