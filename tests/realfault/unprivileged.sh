#!/usr/bin/env bash
# The merge run by an ordinary user. A source file the user may not read ends the merge before
# anything is written (exit 1, a box with "Zugriff verweigert"); a target folder the user may not
# write fails the save (exit 3) and stays as it was; with every permission given the merge writes.
# Usage: unprivileged.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"

user=schlagmerge-test
test_user "$user"
chown -R "$uid:$gid" "$work/bin" # the INI file and the Log folder go beside the program
# merge_as_user S1 S2 TARGET OUT
merge_as_user() {
  as_user timeout 60 "$cli" merge "$1" "$2" "$3" --year 2009 --yes >"$4.out" 2>"$4.err"
}

small_merges
put_state "$work/target.dir" "$work/ref-E" "$work/ref-E0"
chown -R "$uid:$gid" "$work/target.dir"
expect written "$work/ref-N" "$work/ref-E"
chown -R "$uid:$gid" "$work/written.dir"
state "$work/written.dir" >"$work/written.tar"

# Sources owned by root and readable by all, but for the file named (. = the folder: the user
# may not enter it, so its field file is the first that cannot be read).
CASES=("- - 0")
for side in a b; do
  for f in "${DATA[@]}" .; do CASES+=("$side $f 1"); done
done
for case in "${CASES[@]}"; do
  read -r side f want <<<"$case"
  label="unreadable: source $side ${f/#./folder}"
  [ "$side" = - ] && label="all readable"
  rm -rf "$work/Sa" "$work/Sb" "$work/T"
  cp -a "$work/Na" "$work/Sa"
  cp -a "$work/Nb" "$work/Sb"
  [ "$side" = - ] || chmod go= "$work/S$side/$f"
  cp -a "$work/target.dir" "$work/T"
  state "$work/T" >"$work/before.tar"
  merge_as_user "$work/Sa" "$work/Sb" "$work/T" "$work/run"
  rc=$?
  echo "$label: exit $rc"
  if [ $rc -ne "$want" ]; then
    fail "$label: exit $rc, not $want: $(cat "$work/run.err")"
  elif [ "$want" = 0 ]; then
    check_written "$label" "$work/T" "$work/written.tar"
  else
    [ "$f" = . ] && f=SCHL2009.DAT
    has_line "$work/run.err" \
      "Fehler: Die Datei $work/S$side/$f konnte nicht gelesen werden: Zugriff verweigert" ||
      fail "$label: no box naming the file: $(cat "$work/run.err")"
    check_unchanged "$label" "$work/T" "$work/before.tar"
  fi
done

label="target folder not writable"
rm -rf "$work/T"
cp -a "$work/target.dir" "$work/T"
chown root:root "$work/T"
as_user test -r "$work/T/SCHL2009.DAT" || die "$user cannot read the target's files"
state "$work/T" >"$work/before.tar"
merge_as_user "$work/Na" "$work/Nb" "$work/T" "$work/run"
rc=$?
echo "$label: exit $rc"
if [ $rc -eq 3 ]; then
  check_save_failed "$label" "$work/run" "$work/before.tar" "$work/T" "Zugriff verweigert"
else
  fail "$label: exit $rc, not 3: $(cat "$work/run.err")"
fi
finish
