#!/usr/bin/env bash
# A data folder in company: merges that read it while another merge writes it, a read held up
# by the kernel while a writer waits, and a run killed after its journal whose folder another
# program then edits. A reader never merges a mix and says it saved (the writer's result stays
# whole); an edit made after an interruption survives, and the user is told.
# Usage: company.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
command -v strace >/dev/null || skip "strace is not available"

small_merges
# left_in DIR: fails where a hidden file of ours is left in DIR (the folder's history stays).
left_in() {
  local f
  for f in "$1"/.schlagmerge*; do
    [ -e "$f" ] && [ "${f##*/}" != .schlagmerge-verlauf ] && fail "left in ${1##*/}: ${f##*/}"
  done
  return 0
}
S=$work/S X=$work/E0b
# What a reader merging S with X may write: S holding merge E, or merge N.
reference "$work/ref-E" "$X" "$work/read-E"
reference "$work/ref-N" "$X" "$work/read-N"
same_year() { # same_year A B: the year files of two folders are equal
  local f
  for f in SCHL2009.DAT ARB2009.DAT FLUR2009.DAT Verpaech.dat; do
    cmp -s "$1/$f" "$2/$f" || return 1
  done
}
fresh_s() {
  rm -rf "$S"
  put_state "$S" "$work/ref-E"
}

# 1. Readers in a loop against a writer that keeps rewriting S between merge E and merge N.
fresh_s
(
  for ((i = 0; i < 400; i++)); do
    [ -e "$work/stop" ] && break
    if ((i % 2)); then merge "$work/Ea" "$work/Eb" "$S" "$work/w"; else merge "$work/Na" "$work/Nb" "$S" "$work/w"; fi
  done
) &
writer=$!
bg_pids=("$writer")
reads=0 locked=0
for ((i = 0; i < 30; i++)); do
  T=$work/T$i
  merge "$S" "$X" "$T" "$work/r$i"
  rc=$?
  case $rc in
    0)
      reads=$((reads + 1))
      same_year "$T" "$work/read-E" || same_year "$T" "$work/read-N" ||
        fail "reader $i: exit 0 with a target that is no whole merge"
      ;;
    1) locked=$((locked + 1)) ;;
    *) fail "reader $i: exit $rc: $(cat "$work/r$i.err")" ;;
  esac
  rm -rf "$T"
done
# The writer ends after the merge it is in.
touch "$work/stop"
wait "$writer" 2>/dev/null
bg_pids=()
echo "loop: $reads readers merged whole states, $locked waited in vain for the writer"
((reads > 0)) || fail "no reader got through"
# The writer's last merge is whole: merge E or merge N, no temporary file, no journal, no lock.
same_year "$S" "$work/ref-E" || same_year "$S" "$work/ref-N" || fail "S is no whole merge"
left_in "$S"

# 2. A reader held up by the kernel at its open of ARB2009.DAT while a writer wants S.
fresh_s
T=$work/T-delayed
strace -f -qq -o /dev/null -P "$S/ARB2009.DAT" -e trace=openat \
  -e inject=openat:delay_enter=2000000 \
  "$cli" merge "$S" "$X" "$T" --year 2009 --yes >"$work/d.out" 2>"$work/d.err" &
reader=$!
bg_pids=("$reader")
until [ -e "$S/.schlagmerge.lock" ] || ! kill -0 "$reader" 2>/dev/null; do :; done
sleep 0.3
merge "$work/Na" "$work/Nb" "$S" "$work/dw"
wrc=$?
wait "$reader"
rrc=$?
bg_pids=()
[ $rrc -eq 0 ] || fail "delayed reader: exit $rrc: $(cat "$work/d.err")"
same_year "$T" "$work/read-E" || fail "delayed reader: the target is not the merge of S as it was"
[ $wrc -eq 0 ] || fail "writer after the delayed reader: exit $wrc: $(cat "$work/dw.err")"
same_year "$S" "$work/ref-N" || fail "writer after the delayed reader: S is not its merge"
echo "delayed reader: exit $rrc with the old S; writer waited and wrote: exit $wrc"

# 3. A run killed right after its journal; another program then appends a record to S's field
# file; the next run reading S takes the interrupted save back and keeps the edit.
fresh_s
put_state "$work/probe.dir" "$work/ref-E"
strace -f -qq -o "$work/renames" -e trace=rename,renameat,renameat2 \
  "$cli" merge "$work/Na" "$work/Nb" "$work/probe.dir" --year 2009 --yes >/dev/null 2>&1
n=$(grep -n 'schlagmerge.journal"' "$work/renames" | head -1 | cut -d: -f1)
[ -n "$n" ] || die "no journal rename seen"
strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 \
  -e inject=rename,renameat,renameat2:signal=SIGKILL:when=$((n + 1)) \
  "$cli" merge "$work/Na" "$work/Nb" "$S" --year 2009 --yes >/dev/null 2>&1 &
wait $! 2>/dev/null
[ -e "$S/.schlagmerge.journal" ] || fail "killed run: no journal left"
# A field of its own (index 30000), so that the load's checks have nothing to remove.
{ printf '\x30\x75' && head -c 509 "$S/SCHL2009.DAT" | tail -c +3; } >"$work/record"
cat "$work/record" >>"$S/SCHL2009.DAT"
cp "$S/SCHL2009.DAT" "$work/edited"
T=$work/T-after
merge "$S" "$X" "$T" "$work/a"
rc=$?
[ $rc -eq 0 ] || fail "after the edit: exit $rc: $(cat "$work/a.err")"
cmp -s "$S/SCHL2009.DAT" "$work/edited" || fail "the edit made after the interruption is lost"
has_line "$work/a.out" "Unterbrochenes Speichern in Quelle 1 zurückgenommen" &&
  has_line "$work/a.out" \
    "  SCHL2009.DAT wurde seither von einem anderen Programm geändert und bleibt so" ||
  fail "the protocol does not tell: $(cat "$work/a.out")"
for f in ARB2009.DAT FLUR2009.DAT Verpaech.dat; do
  cmp -s "$S/$f" "$work/ref-E/$f" || fail "$f is not the old one after the taking back"
done
left_in "$S"
echo "journal and a later edit: the edit survives, the other files are old, the user is told"

# 4. Another program of the suite (which takes no lock) appends to S's field file while a merge
# reads it, held up by the kernel at each read: once, and the file is read again; all the time,
# and the run ends naming the file.
read_slowly() { # read_slowly T OUT: a merge of S and X whose reads of the field file are slow
  strace -f -qq -o /dev/null -P "$S/SCHL2009.DAT" -e trace=read \
    -e inject=read:delay_enter=700000 \
    "$cli" merge "$S" "$X" "$1" --year 2009 --yes >"$2.out" 2>"$2.err" &
  reader=$!
  bg_pids=("$reader")
}
fresh_s
read_slowly "$work/T-once" "$work/once"
sleep 0.3
cat "$work/record" >>"$S/SCHL2009.DAT"
wait "$reader"
rc=$?
[ $rc -eq 0 ] || fail "changed once while read: exit $rc: $(cat "$work/once.err")"
has_line "$work/once.out" "Aus Quelle1 $(($(stat -c %s "$S/SCHL2009.DAT") / 509)) Schläge gelesen" ||
  fail "changed once while read: the target does not hold the changed file: $(head -3 "$work/once.out")"
fresh_s
read_slowly "$work/T-always" "$work/always"
(while kill -0 "$reader" 2>/dev/null; do
  printf x >>"$S/SCHL2009.DAT"
  sleep 0.2
done) &
bg_pids+=($!)
wait "$reader"
rc=$?
[ $rc -eq 1 ] || fail "changed all the time while read: exit $rc"
has_line "$work/always.err" "Fehler: Die Datei $S/SCHL2009.DAT konnte nicht gelesen werden: Die Datei wurde während des Lesens von einem anderen Programm verändert" ||
  fail "changed all the time while read: $(cat "$work/always.err")"
[ -e "$work/T-always" ] && fail "changed all the time while read: a target was written"
echo "a file changed while read: read again once; changing all the time, the run ends naming it"
finish
