#!/usr/bin/env bash
# A data folder shared by the members of a group, as a farm office keeps it: two users the script
# makes, in a group it makes. A setgid group folder merged by the member who does not own its
# files keeps them 0664 in the group, and the owner and the group go on reading and merging; new
# files there take the group and the bits of their sources, whatever the member's umask. An
# access-list entry and a user attribute of SCHL2009.DAT stay on it and come to its .bak. A run
# killed after its journal by a member with the umask 077 leaves a lock file and a journal the
# other member can use: that member's merge completes the save. A lock file nobody holds that the
# other member may not open is no reason to refuse; a journal the other member may not read is
# named with its owner.
# Usage: shared_folder.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
for tool in setpriv useradd groupadd userdel groupdel strace stat; do
  command -v "$tool" >/dev/null || skip "$tool is not available"
done

office
mode_owners=%U:%G

# Each member has a copy of the program, whose INI file and Log folder it may write.
for u in "${members[@]}"; do
  mkdir "$work/bin-$u"
  cp "$cli" "$work/bin-$u/"
  chown -R "$u" "$work/bin-$u"
done
# as MEMBER UMASK COMMAND...: runs COMMAND as the member, with the member's groups.
as() {
  local u=$1 mask=$2
  shift 2
  (umask "$mask" && setpriv --reuid="$u" --regid="$u" --init-groups -- "$@")
}
# merge_as MEMBER UMASK TARGET OUT: the member merges Na and Nb into TARGET.
merge_as() {
  as "$1" "$2" timeout 60 "$work/bin-$1/$(basename "$cli")" merge "$work/Na" "$work/Nb" "$3" \
    --year 2009 --yes >"$4.out" 2>"$4.err"
}
# group_folder DIR: the earlier merge and its backups in a setgid folder of the group, all anna's,
# 0664 (the sources 0664 too, so that the members read them).
group_folder() {
  rm -rf "$1"
  put_state "$1" "$work/ref-E" "$work/ref-E0"
  chown -R "$anna:$group" "$1"
  chmod 2775 "$1"
  chmod 0664 "$1"/*
}
expect_merged() {
  local f
  for f in "${DATA[@]}"; do cmp -s "$work/ref-N/$f" "$2/$f" || fail "$1: $f is not the merge"; done
}

small_merges
chmod 0755 "$work"/Na "$work"/Nb
chmod 0664 "$work"/Na/* "$work"/Nb/*

# --- A group folder merged by the member who does not own its files. ----------------------------
label="group folder merged by $ben"
G=$work/G
group_folder "$G"
merge_as "$ben" 022 "$G" "$work/ben"
rc=$?
echo "$label: exit $rc"
[ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/ben.err")"
all=()
# The new files and the backups, copies of the replaced files, are ben's, who may not give them
# to anna, with the group's bits.
for f in "${DATA[@]}" "${BAKS[@]}"; do all+=("$f $ben:$group 664"); done
expect_modes "$label" "$G" "${all[@]}"
expect_merged "$label" "$G"
for f in "${DATA[@]}" "${BAKS[@]}"; do
  as "$anna" 022 cat "$G/$f" >/dev/null || fail "$label: $anna cannot read $f"
done
label="then merged by $anna"
merge_as "$anna" 022 "$G" "$work/anna"
rc=$?
echo "$label: exit $rc"
[ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/anna.err")"
expect_merged "$label" "$G"

label="new files in a group folder, merged by $ben with the umask 077"
rm -rf "$work/New"
mkdir "$work/New"
chown "$anna:$group" "$work/New"
chmod 2775 "$work/New"
merge_as "$ben" 077 "$work/New" "$work/new"
rc=$?
echo "$label: exit $rc"
[ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/new.err")"
all=()
for f in "${DATA[@]}"; do all+=("$f $ben:$group 660"); done
expect_modes "$label" "$work/New" "${all[@]}"

# --- An access-list entry and a user attribute stay on the file and come to its backup. ---------
label="access list and attribute"
A=$work/A
group_folder "$A"
if ! setfacl -m "u:$ben:rw" "$A/SCHL2009.DAT" 2>/dev/null; then
  echo "SKIP part: the file system under $work keeps no access lists"
else
  chmod 0644 "$A/SCHL2009.DAT"
  setfacl -m "u:$ben:rw" "$A/SCHL2009.DAT"
  attribute=1
  setfattr -n user.note -v "Schlag am Bach" "$A/SCHL2009.DAT" 2>/dev/null ||
    { attribute=0 && echo "SKIP part: the file system under $work keeps no user attributes"; }
  merge_as "$anna" 022 "$A" "$work/acl"
  rc=$?
  echo "$label: exit $rc"
  [ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/acl.err")"
  for f in SCHL2009.DAT SCHL2009.bak; do
    getfacl -cp "$A/$f" 2>/dev/null | grep -qx "user:$ben:rw-" || fail "$label: $f lost the entry"
    as "$ben" 022 test -w "$A/$f" || fail "$label: $ben may no longer write $f"
    [ $attribute = 0 ] || [ "$(getfattr --only-values -n user.note "$A/$f" 2>/dev/null)" = "Schlag am Bach" ] ||
      fail "$label: $f lost user.note"
  done
fi

# --- A run of anna's with the umask 077, killed after its journal; then ben merges. -------------
label="lock and journal of a killed run"
K=$work/K
group_folder "$K"
# Killed as it is about to remove its journal, its renames done.
(umask 077 && strace -f -qq -o /dev/null -u "$anna" -P "$K/.schlagmerge.journal" \
  -e trace=unlink,unlinkat -e inject=unlink,unlinkat:signal=KILL \
  "$work/bin-$anna/$(basename "$cli")" merge "$work/Na" "$work/Nb" "$K" --year 2009 --yes \
  >"$work/killed.out" 2>&1) 2>/dev/null
[ -e "$K/.schlagmerge.journal" ] || fail "$label: the killed run left no journal: $(cat "$work/killed.out")"
expect_modes "$label" "$K" "$(modes "$K" %U:%G | grep -v '^\.schlagmerge\.\(lock\|journal\) ')" \
  ".schlagmerge.lock $anna:$group 664" ".schlagmerge.journal $anna:$group 664"
# The journal as an older run would have left it: the other member may not read it.
chmod 0600 "$K/.schlagmerge.journal"
# blocked_by_journal WHY OUT: ben's merge into K stops at anna's journal, naming it and anna.
blocked_by_journal() {
  merge_as "$ben" 022 "$K" "$work/$2"
  local rc=$?
  echo "$label, $1: exit $rc"
  [ $rc -eq 3 ] || fail "$label, $1: exit $rc: $(cat "$work/$2.out")"
  has_line "$work/$2.out" "!!! Fehler beim Speichern von .schlagmerge.journal !!!" &&
    has_text "$work/$2.out" "das Journal gehört $anna" ||
    fail "$label, $1: the journal and its owner are not named: $(cat "$work/$2.out")"
}
blocked_by_journal "the journal 0600" blocked
chmod 0664 "$K/.schlagmerge.journal"
# Readable now, but in a folder with the sticky bit ben may not remove what anna's run left.
chmod +t "$K"
blocked_by_journal "a sticky folder" sticky
chmod -t "$K"
merge_as "$ben" 022 "$K" "$work/settled"
rc=$?
echo "$label, merged by $ben: exit $rc"
[ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/settled.out")"
has_line "$work/settled.out" "Unterbrochenes Speichern im Zielordner vervollständigt" ||
  fail "$label: the completion is not told: $(cat "$work/settled.out")"
expect_merged "$label" "$K"
[ ! -e "$K/.schlagmerge.lock" ] && [ ! -e "$K/.schlagmerge.journal" ] ||
  fail "$label: a lock file or journal is left: $(modes "$K" %U:%G)"

label="a dead lock file $ben may not open"
as "$anna" 077 touch "$K/.schlagmerge.lock"
merge_as "$ben" 022 "$K" "$work/deadlock"
rc=$?
echo "$label: exit $rc"
[ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/deadlock.out")"
[ ! -e "$K/.schlagmerge.lock" ] || fail "$label: the lock file is left"
finish
