#!/usr/bin/env bash
# The history against other programs, other users and an attacker: a foreign file and an empty
# folder named like a generation in it (verlauf lists and names them, restore works, nothing of
# theirs is removed); a generation holding a link to a root-only file that root is asked to
# restore (refused, nothing read through it); a target whose history is a link to another user's
# history (root's merge refused, that history unchanged); restore after the target's names changed
# case (replaced under the names they have, with the replaced file's owner and mode); a generation as a merge source (refused); a
# generation of someone else that the folder's owner cannot read (named, the others listed and
# merges go on); a generation of another user in root's folder (named, not restored); a
# generation whose file was altered since it was kept (restore refuses it, naming the file); the
# same merge again (the history keeps its content once: almost no disk added; a restore of a
# state the folder holds writes nothing).
# Usage: history.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"

test_user schlagmerge-test stat
small_merges
H=.schlagmerge-verlauf
verlauf() { timeout 60 "$cli" verlauf "$1" >"$2.out" 2>"$2.err"; }
restore() { timeout 60 "$cli" restore "$1" "${@:3}" --yes >"$2.out" 2>"$2.err"; }
# user_merge DIR OUT: the test user merges the N pair into DIR.
user_merge() {
  (umask 022 && as_user timeout 60 "$cli" merge "$work/Na" "$work/Nb" "$1" --year 2009 --yes \
    >"$2.out" 2>"$2.err") || die "user's merge into $1: $(cat "$2.err")"
}
newest() { local all=("$1/$H"/2*); echo "${all[-1]}"; }

# --- Foreign company in the history. ---------------------------------------------------------
T=$work/T
put_state "$T" "$work/ref-E" "$work/ref-E0"
merge "$work/Na" "$work/Nb" "$T" "$work/m1" || die "merge: $(cat "$work/m1.err")"
echo x >"$T/$H/Thumbs.db"
echo x >"$(newest "$T")/.DS_Store"
mkdir "$T/$H/20000101-000000"
verlauf "$T" "$work/v1" || fail "verlauf with company: exit $? $(cat "$work/v1.err")"
for f in Thumbs.db .DS_Store; do
  has_text "$work/v1.out" "$f" || fail "verlauf does not name $f: $(cat "$work/v1.out")"
done
has_text "$work/v1.out" "beschädigt: $T/$H/20000101-000000" ||
  fail "verlauf does not name the empty folder: $(cat "$work/v1.out")"
restore "$T" "$work/r1" 1 || fail "restore with company: exit $? $(cat "$work/r1.err")"
expect earlier "$work/ref-E" "$work/ref-E0"
check_state "restore with company" "$T" "$work/earlier.tar" "not the state before the merge"
[ -e "$T/$H/Thumbs.db" ] || fail "a foreign file in the history was removed"

# --- Root restores a generation holding a planted link. -----------------------------------------
echo secret >"$work/secret" && chmod 600 "$work/secret"
U=$work/U
put_state "$U" "$work/ref-E" "$work/ref-E0"
chown -R "$uid:$gid" "$U"
user_merge "$U" "$work/m2"
g=$(newest "$U")
rm -f "$g/SCHL2009.DAT" && ln -s "$work/secret" "$g/SCHL2009.DAT"
before=$(state "$U" | md5sum)
restore "$U" "$work/r2" 1
rc=$?
[ $rc -ne 0 ] || fail "root restored a generation holding a link"
[ "$(state "$U" | md5sum)" = "$before" ] || fail "the refused restore changed the folder"
grep -rqs secret "$U" --exclude-dir="$H" && fail "the secret was read into the folder"
has_text "$work/r2.err" "$g" || fail "the refusal does not name the generation: $(cat "$work/r2.err")"

# --- A generation of someone else, readable only by them, in a user's history. ----------------
# As a member of a shared folder with umask 077 leaves it: the owner cannot read it.
O=$work/O
put_state "$O" "$work/ref-E" "$work/ref-E0"
chown -R "$uid:$gid" "$O"
user_merge "$O" "$work/m7"
user_merge "$O" "$work/m8"
g=$(newest "$O")
# Content kept already is another name of an earlier generation's file, which stays the owner's.
chown 0:0 "$g" && find "$g" -type f -links 1 -exec chown 0:0 {} + && chmod 700 "$g"
theirs=$(tar -C "$g" -cf - --sort=name . | md5sum)
for run in before after; do
  [ $run = after ] && user_merge "$O" "$work/m9"
  as_user timeout 60 "$cli" verlauf "$O" >"$work/v-$run.out" 2>"$work/v-$run.err" ||
    fail "verlauf $run a merge with someone else's generation: exit $? $(cat "$work/v-$run.err")"
  has_text "$work/v-$run.out" "beschädigt: $g" || has_text "$work/v-$run.out" "unberührt: $g" ||
    fail "verlauf $run a merge does not name $g: $(cat "$work/v-$run.out")"
  want=1 && [ $run = after ] && want=2
  [ "$(sound_generations "$work/v-$run.out")" = $want ] ||
    fail "verlauf $run a merge does not list the $want sound generation(s): $(cat "$work/v-$run.out")"
done
[ "$(tar -C "$g" -cf - --sort=name . | md5sum)" = "$theirs" ] || fail "someone else's generation changed"

# --- Root's folder holding a generation of another user: named, never restored. ---------------
R=$work/R
put_state "$R" "$work/ref-E" "$work/ref-E0"
merge "$work/Na" "$work/Nb" "$R" "$work/m10" || die "merge into R: $(cat "$work/m10.err")"
g=$(newest "$R")
chown -R "$uid:$gid" "$g" && chmod 700 "$g"
state "$R" >"$work/R.tar"
verlauf "$R" "$work/v10" || fail "verlauf with a user's generation: exit $? $(cat "$work/v10.err")"
has_text "$work/v10.out" "beschädigt: $g" || has_text "$work/v10.out" "unberührt: $g" ||
  fail "root's verlauf does not name the user's generation: $(cat "$work/v10.out")"
restore "$R" "$work/r10" 1
[ $? -ne 0 ] || fail "root restored a generation another user made"
check_unchanged "restore of a user's generation" "$R" "$work/R.tar"
[ "$(stat -c %u "$R/SCHL2009.DAT")" = 0 ] || fail "root's data file went to another user"

# --- Root merges into a folder whose history links to another user's. --------------------------
V=$work/V W=$work/W
put_state "$V" "$work/ref-E" "$work/ref-E0"
put_state "$W" "$work/ref-E" "$work/ref-E0"
merge "$work/Na" "$work/Nb" "$W" "$work/m3" || die "merge into W: $(cat "$work/m3.err")"
chown -R "$uid:$gid" "$W"
ln -s "$W/$H" "$V/$H"
theirs=$(tar -C "$W/$H" -cf - --sort=name . | md5sum)
state "$V" >"$work/V.tar"
merge "$work/Na" "$work/Nb" "$V" "$work/m4"
rc=$?
[ $rc -ne 0 ] || fail "root merged through a history that is a link"
[ "$(tar -C "$W/$H" -cf - --sort=name . | md5sum)" = "$theirs" ] || fail "the other user's history changed"
check_unchanged "merge through a linked history" "$V" "$work/V.tar"
has_text "$work/m4.out" "$V/$H" || fail "the refusal does not name the history: $(cat "$work/m4.out")"

# --- Restore after the names changed case. ------------------------------------------------------
C=$work/C
put_state "$C" "$work/ref-E" "$work/ref-E0"
merge "$work/Na" "$work/Nb" "$C" "$work/m5" || die "merge into C: $(cat "$work/m5.err")"
# shellcheck disable=SC2018,SC2019 # the names fold only a to z, as the program's do
for f in "$C"/*; do mv "$f" "$C/$(basename "$f" | tr 'A-Z' 'a-z')"; done
# The restored file takes the owner and mode of the file it replaces, as a merge's file does.
chown "$uid:$gid" "$C/schl2009.dat" && chmod 640 "$C/schl2009.dat"
restore "$C" "$work/r5" 1 || fail "restore after a case change: exit $? $(cat "$work/r5.err")"
[ "$(stat -c '%u:%g %a' "$C/schl2009.dat")" = "$uid:$gid 640" ] ||
  fail "the restored file did not take the replaced one's owner and mode: $(stat -c '%u:%g %a' "$C/schl2009.dat")"
# shellcheck disable=SC2012,SC2018,SC2019
[ "$(ls "$C" | tr 'A-Z' 'a-z' | sort | uniq -d)" = "" ] || fail "restore made names differing in case: $(ls "$C")"
cmp -s "$C/schl2009.dat" "$work/ref-E/SCHL2009.DAT" || fail "restore did not bring back schl2009.dat"

# --- A generation as a merge source. ------------------------------------------------------------
g=$(newest "$W")
merge "$g" "$work/Nb" "$work/X" "$work/m6"
[ $? -eq 1 ] || fail "a generation was taken as a source"
has_text "$work/m6.err" "gehört zum Verlauf" || fail "no reason given: $(cat "$work/m6.err")"
# --- A kept file altered since: restore refuses the generation. --------------------------------
A=$work/A
put_state "$A" "$work/ref-E" "$work/ref-E0"
merge "$work/Na" "$work/Nb" "$A" "$work/m11" || die "merge into A: $(cat "$work/m11.err")"
g=$(newest "$A")
# One byte, in place, the size and the name kept: only the content tells.
printf '\377' | dd of="$g/SCHL2009.DAT" bs=1 seek=100 conv=notrunc status=none
state "$A" >"$work/A.tar"
restore "$A" "$work/r11" 1
[ $? -ne 0 ] || fail "restore used a file altered since it was kept"
check_unchanged "restore of an altered generation" "$A" "$work/A.tar"
has_text "$work/r11.err" "$g" && has_text "$work/r11.err" "SCHL2009.DAT wurde verändert" ||
  fail "the refusal does not name the generation and the file: $(cat "$work/r11.err")"

# --- The same merge again adds almost no disk: each content is kept once. ----------------------
merge_pair M "7 1 2000 5000 3000 40" "8 10001 2000 5000 3000 40"
D=$work/D
mkdir "$D"
for run in 1 2 3 4; do
  merge "$work/Ma" "$work/Mb" "$D" "$work/m-same$run" || die "merge $run into D: $(cat "$work/m-same$run.err")"
  [ $run = 2 ] && twice=$(du -s --block-size=1 "$D" | cut -f1)
done
data=$(cat "${DATA[@]/#/$D/}" | wc -c)
grown=$(($(du -s --block-size=1 "$D" | cut -f1) - twice))
((grown < data / 10)) || fail "two more merges of the same sources took $grown bytes more (data: $data)"
verlauf "$D" "$work/v12" || fail "verlauf: exit $? $(cat "$work/v12.err")"
has_text "$work/v12.out" "Der Verlauf belegt " || fail "verlauf tells no total: $(cat "$work/v12.out")"
# The state before the second merge holds what the folder holds: nothing is written.
inodes=$(stat -c %i "${DATA[@]/#/$D/}")
restore "$D" "$work/r12" 3 || fail "restore of the second merge's state: exit $? $(cat "$work/r12.err")"
[ "$(stat -c %i "${DATA[@]/#/$D/}")" = "$inodes" ] || fail "restore rewrote files that were the same"
cmp -s "$D/SCHL2009.DAT" "$work/ref-M/SCHL2009.DAT" || fail "restore did not keep SCHL2009.DAT"
finish
