#!/usr/bin/env bash
# Whose journal, history and generations a run acts on. An ordinary user (mallory) plants in
# her folder a journal with a generation, a history or a pruned generation (.weg) that is a
# symbolic link into root's folders: root's verlauf and root's merge reading her folder as a
# source settle nothing there, so no file of hers comes into a root-only folder, no root-only
# file into hers and nothing of root's is removed; the verlauf names the save that waits and who
# completes it, the merge refuses. In a sticky folder (1777) of anna, mallory's journal with D
# lines leaves anna's data files and backups as they are when anna lists her history, and
# anna's history there keeps the sticky bit. In a group folder without the setgid bit, a
# generation ben made is listed "angelegt von ben", not damaged, and anna restores past it; so is
# one ben made in anna's folder that an access list lets him write.
# Usage: trust.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
for tool in stat find; do
  command -v "$tool" >/dev/null || skip "$tool is not available"
done

test_user schlagmerge-test stat
mallory=$(id -un "$uid")
office
for u in "$anna" "$ben"; do
  mkdir "$work/bin-$u"
  cp "$cli" "$work/bin-$u/"
  chown -R "$u" "$work/bin-$u"
done
# as USER COMMAND...: runs the user's copy of the program with the user's groups, umask 022.
as() {
  local u=$1 command=$2
  shift 2
  (umask 022 && setpriv --reuid="$u" --regid="$u" --init-groups -- \
    timeout 60 "$work/bin-$u/$(basename "$cli")" "$command" "$@")
}
H=.schlagmerge-verlauf
verlauf() { timeout 60 "$cli" verlauf "$1" >"$2.out" 2>"$2.err"; }

merge_pair E "3 1 7 12 12 2" "4 50 6 10 10 2"
merge_pair N "5 1 8 13 14 3" "6 60 7 10 12 2"
chmod 0755 "$work"/Na "$work"/Nb "$work"/Ea "$work"/Eb
chmod 0644 "$work"/Na/* "$work"/Nb/* "$work"/Ea/* "$work"/Eb/*

# journal DIR LINE...: the journal of an interrupted save, as a run of ours writes it.
journal() {
  local dir=$1
  shift
  printf '%s\n' "schlagmerge journal 3" "$@" END >"$dir/.schlagmerge.journal"
}
# stamp FILE: the file as a journal records it (device:inode:size:modified:changed, in ns).
stamp() {
  local s
  s=$(stat -c '%d:%i:%s:%.9Y:%.9Z' "$1")
  echo "${s//./}"
}
# mallorys DIR: a folder of mallory with her data files.
mallorys() {
  put_state "$1" "$work/ref-E"
  chown -R "$uid:$gid" "$1"
}
# In root's folders: a private file, and the generation of a merge into root's own data.
R=$work/root-only R4=$work/root-only-4
mkdir -m 700 "$R" "$R4"
echo secret >"$R/secret"
chmod 600 "$R/secret"
RD=$work/root-data
put_state "$RD" "$work/ref-E"
merge "$work/Na" "$work/Nb" "$RD" "$work/rd" || die "merge into root's folder: $(cat "$work/rd.err")"
rootgen=$(find "$RD/$H" -mindepth 1 -maxdepth 1 -type d | head -1)
[ -n "$rootgen" ] || die "no generation in root's folder"
root_before=$(find "$R" "$R4" "$RD" -printf '%p %i %n\n' | sort)

# linked_generation DIR ROOT_ONLY: a journal whose generation is a link into a root-only
# folder; its completion would put mallory's file there.
linked_generation() {
  mallorys "$1"
  mkdir "$1/$H"
  ln -s "$2" "$1/$H/20260101-000000.unfertig"
  echo neu >"$1/.neu.tmp"
  echo alt >"$1/.schlagmerge-neu.dat.alt"
  journal "$1" $'R\tneu.dat\t.neu.tmp\t-\t.schlagmerge-neu.dat.alt\t-\t-' \
    $'G\t20260101-000000.unfertig'
  chown -hR "$uid:$gid" "$1"
}
# root_untouched LABEL: nothing of root's folders changed, nothing of theirs is in mallory's.
root_untouched() {
  [ "$(find "$R" "$R4" "$RD" -printf '%p %i %n\n' | sort)" = "$root_before" ] ||
    fail "$1: root's folders changed: $(find "$R" "$R4" "$RD" -printf '%p %u %i %n\n' | sort)"
  local inside
  inside=$(find "$work/M1" "$work/M2" "$work/M3" "$work/M4" -samefile "$R/secret" 2>/dev/null)
  [ -z "$inside" ] || fail "$1: root's private file is in mallory's folder: $inside"
}

# --- Root's verlauf in mallory's folders. -------------------------------------------------------
label="root's verlauf, a generation linked into a root-only folder"
linked_generation "$work/M1" "$R"
verlauf "$work/M1" "$work/v1"
echo "$label: exit $?"
root_untouched "$label"
has_text "$work/v1.out" "wartet hier auf seinen Abschluss" ||
  fail "$label: the waiting save is not named: $(cat "$work/v1.out" "$work/v1.err")"
has_text "$work/v1.out" "nur ein Lauf von $mallory" ||
  fail "$label: nobody is named to complete it: $(cat "$work/v1.out")"
[ -f "$work/M1/.schlagmerge.journal" ] || fail "$label: the journal is gone"

label="root's verlauf, a taken-back save reaching through a linked generation"
M2=$work/M2
mallorys "$M2"
mkdir "$M2/$H"
ln -s "$R" "$M2/$H/20260101-000000"
journal "$M2" $'R\tSCHL2009.DAT\t.a.tmp\t-\t-\t-\t1:2:3:4:5' \
  $'R\tsecret\t.b.tmp\t-\t.schlagmerge-secret.alt\t-\t-' $'G\t20260101-000000'
chown -hR "$uid:$gid" "$M2"
verlauf "$M2" "$work/v2"
echo "$label: exit $?"
root_untouched "$label"

label="root's verlauf, a pruned generation linked to root's"
M3=$work/M3
mallorys "$M3"
mkdir "$M3/$H"
ln -s "$rootgen" "$M3/$H/20260101-000000.weg"
journal "$M3"
chown -hR "$uid:$gid" "$M3"
verlauf "$M3" "$work/v3"
echo "$label: exit $?"
root_untouched "$label"

# --- Root merges from mallory's folder. ---------------------------------------------------------
label="root's merge from mallory's folder"
linked_generation "$work/M4" "$R4"
merge "$work/M4" "$work/Nb" "$work/T4" "$work/m4"
rc=$?
echo "$label: exit $rc"
[ $rc -ne 0 ] || fail "$label: merged from a folder in the middle of a save"
root_untouched "$label"
has_text "$work/m4.err" "wartet hier auf seinen Abschluss" ||
  fail "$label: the refusal does not name the waiting save: $(cat "$work/m4.err")"

# --- Mallory's journal in anna's sticky folder. -------------------------------------------------
label="mallory's journal in anna's sticky folder"
S=$work/S
put_state "$S" "$work/ref-E" "$work/ref-N"
chown -R "$anna" "$S"
chmod 1777 "$S"
lines=()
for f in SCHL2009.DAT SCHL2009.bak ARB2009.DAT ARB2009.bak; do
  lines+=("D"$'\t'"$f"$'\t-\t-\t-\t'"$(stamp "$S/$f")"$'\t-')
done
journal "$S" "${lines[@]}"
chown "$uid:$gid" "$S/.schlagmerge.journal"
state "$S" >"$work/S.tar"
as "$anna" verlauf "$S" >"$work/v5.out" 2>"$work/v5.err"
echo "$label: exit $?"
check_unchanged "$label" "$S" "$work/S.tar"
has_text "$work/v5.out" "$mallory" ||
  fail "$label: the journal's maker is not named: $(cat "$work/v5.out" "$work/v5.err")"

label="anna's history in a sticky folder"
S2=$work/S2
mkdir "$S2"
chown "$anna" "$S2"
chmod 1777 "$S2"
as "$anna" merge "$work/Ea" "$work/Eb" "$S2" --year 2009 --yes >"$work/s2a.out" 2>"$work/s2a.err" ||
  fail "$label: first merge: $(cat "$work/s2a.err")"
as "$anna" merge "$work/Na" "$work/Nb" "$S2" --year 2009 --yes >"$work/s2b.out" 2>"$work/s2b.err" ||
  fail "$label: second merge: $(cat "$work/s2b.err")"
bits=$(stat -c %a "$S2/$H")
[ "$bits" = 1777 ] || fail "$label: the history is $bits, without the sticky bit"
open=$(find "$S2/$H" -mindepth 1 -maxdepth 1 -type d -perm /022)
[ -z "$open" ] || fail "$label: generations others may write: $open"

# --- A generation of ben in anna's group folder. ------------------------------------------------
# listed_with_maker LABEL DIR OUT: anna's verlauf of DIR (in OUT.out) names ben as a maker.
listed_with_maker() {
  as "$anna" verlauf "$2" >"$3.out" 2>"$3.err" || fail "$1: verlauf: exit $? $(cat "$3.err")"
  has_text "$3.out" "angelegt von $ben" ||
    fail "$1: the generation's maker is not named: $(cat "$3.out")"
}
label="ben's generation in anna's group folder"
G=$work/G
put_state "$G" "$work/ref-E" "$work/ref-N"
chown -R "$anna:$group" "$G"
chmod 0775 "$G"
chmod 0664 "$G"/*
state "$G" >"$work/G-before.tar"
as "$anna" merge "$work/Na" "$work/Nb" "$G" --year 2009 --yes >"$work/g1.out" 2>"$work/g1.err" ||
  fail "$label: anna's merge: $(cat "$work/g1.err")"
as "$ben" merge "$work/Ea" "$work/Eb" "$G" --year 2009 --yes >"$work/g2.out" 2>"$work/g2.err" ||
  fail "$label: ben's merge: $(cat "$work/g2.err")"
listed_with_maker "$label" "$G" "$work/g3"
has_text "$work/g3.out" "beschädigt" && fail "$label: called damaged: $(cat "$work/g3.out")"
[ "$(sound_generations "$work/g3.out")" = 2 ] ||
  fail "$label: not both generations listed: $(cat "$work/g3.out")"
as "$anna" restore "$G" 2 --yes >"$work/g4.out" 2>"$work/g4.err" ||
  fail "$label: restore 2: exit $? $(cat "$work/g4.err")"
for f in "${DATA[@]}"; do
  cmp -s "$work/ref-E/$f" "$G/$f" || fail "$label: restore 2 did not bring back $f"
done

# --- A generation of ben in anna's folder shared with him by an access list. --------------------
label="ben's generation in a folder shared by an access list"
A=$work/A
put_state "$A" "$work/ref-E"
chown -R "$anna" "$A"
chmod 0755 "$A"
chmod 0644 "$A"/*
if ! command -v setfacl >/dev/null || ! setfacl -m "u:$ben:rwx" "$A" 2>/dev/null ||
  ! setfacl -m "u:$ben:rw" "$A"/*; then
  echo "SKIP part: $label: no access lists here"
else
  as "$ben" merge "$work/Na" "$work/Nb" "$A" --year 2009 --yes >"$work/a1.out" 2>"$work/a1.err" ||
    fail "$label: ben's merge: $(cat "$work/a1.err")"
  listed_with_maker "$label" "$A" "$work/a2"
fi

finish
