#!/usr/bin/env bash
# A data folder shared by the members of a group, as a farm office keeps it: two users the script
# makes, in a group it makes. A setgid group folder merged by the member who does not own its
# files keeps them 0664 in the group, and the owner and the group go on reading and merging; new
# files there take the group and the bits of their sources, whatever the member's umask. An
# access-list entry and a user attribute of SCHL2009.DAT stay on it and come to its .bak; a
# security attribute, which the member may not set, is told in one protocol line. A run
# killed after its journal by a member with the umask 077 leaves a lock file and a journal the
# other member can use: that member's merge completes the save. A lock file the other member may
# not open is left alone and named with its owner, whether or not anyone holds it: neither the
# kernel's list of locks (blind to other PID namespaces) nor anything else tells that member; a
# journal the other member may not read is named with its owner.
# Usage: shared_folder.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
for tool in setpriv useradd groupadd userdel groupdel strace stat flock unshare; do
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
[ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/anna.out" "$work/anna.err")"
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
  # One only root may set, which anna's new file cannot carry: told in one protocol line.
  system=1
  setfattr -n security.schlagmerge -v 1 "$A/SCHL2009.DAT" 2>/dev/null ||
    { system=0 && echo "SKIP part: the file system under $work keeps no security attributes"; }
  merge_as "$anna" 022 "$A" "$work/acl"
  rc=$?
  echo "$label: exit $rc"
  [ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/acl.err")"
  if [ $system = 1 ]; then
    [ "$(grep -c 'Systemattribute' "$work/acl.out")" = 1 ] && has_line "$work/acl.out" \
      "$A/SCHL2009.DAT: Systemattribute der Datei nicht übernommen: security.schlagmerge" ||
      fail "$label: the lost security attribute is not told once: $(cat "$work/acl.out")"
  fi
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

# blocked_by_lock WHY OUT [RUNNER...]: ben's merge into K, started through RUNNER, stops at the
# lock file anna's older run made 0600 (so ben may not open it), naming it and anna; the lock
# file and the folder stay as they were.
blocked_by_lock() {
  local why=$1 out=$2 rc
  shift 2
  state "$K" >"$work/$out.before"
  "$@" setpriv --reuid="$ben" --regid="$ben" --init-groups -- timeout 60 \
    "$work/bin-$ben/$(basename "$cli")" merge "$work/Na" "$work/Nb" "$K" --year 2009 --yes \
    >"$work/$out.out" 2>"$work/$out.err"
  rc=$?
  echo "$label, $why: exit $rc"
  [ $rc -eq 3 ] || fail "$label, $why: exit $rc: $(cat "$work/$out.out")"
  has_line "$work/$out.out" "!!! Fehler beim Speichern von .schlagmerge.lock !!!" &&
    has_text "$work/$out.out" "die Sperrdatei gehört $anna: bitten Sie $anna oder den Administrator" ||
    fail "$label, $why: the lock file and its owner are not named: $(cat "$work/$out.out")"
  check_unchanged "$label, $why" "$K" "$work/$out.before"
}
label="a lock file $ben may not open"
as "$anna" 077 touch "$K/.schlagmerge.lock"
blocked_by_lock "nobody holding it" deadlock
# Held by anna's run the whole time, while ben runs in a PID namespace of his own (a container):
# the kernel's list of locks there shows none of anna's.
# (One process holds it, ended below, so that no process of anna's outlives the script.)
rm -f "$K/.schlagmerge.lock"
as "$anna" 077 touch "$K/.schlagmerge.lock"
setpriv --reuid="$anna" --regid="$anna" --init-groups -- bash -c \
  'exec 9<"$1" && flock 9 && exec sleep 120' holder "$K/.schlagmerge.lock" </dev/null >/dev/null 2>&1 &
holder=$!
bg_pids+=("$holder")
while flock -n "$K/.schlagmerge.lock" true && kill -0 "$holder" 2>/dev/null; do :; done
kill -0 "$holder" 2>/dev/null || die "$anna's run could not take the lock"
if unshare -p -f --mount-proc true 2>/dev/null; then
  blocked_by_lock "held by $anna, seen from another PID namespace" namespaced \
    unshare -p -f --mount-proc
  flock -n "$K/.schlagmerge.lock" true 2>/dev/null &&
    fail "$label: $anna's lock is gone while her run holds it"
else
  echo "SKIP part: no PID namespace can be made here"
fi
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
finish
