#!/usr/bin/env bash
# What the undo of a merge keeps stays apart from everything a user or another program writes:
# a copy onto a backup (cp, dd conv=notrunc), an edit through the user's own earlier link to a
# data file and a same-size rewrite of a data file with its time put back each leave every kept
# state restorable; a backup takes an access entry that denies a user the data file; a source
# rewritten with the same size and time while the merge waits at its question is not saved as it
# is now.
# Usage: undo_apart.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"

small_merges
restore() { timeout 60 "$cli" restore "$1" "$2" --yes >"$3.out" 2>"$3.err"; }
verlauf() { timeout 60 "$cli" verlauf "$1" >"$2.out" 2>"$2.err"; }
# merges DIR PAIR...: merges each pair (E0, E, N) into DIR in turn.
merges() {
  local dir=$1 pair
  shift
  mkdir -p "$dir"
  for pair in "$@"; do
    merge "$work/${pair}a" "$work/${pair}b" "$dir" "$dir.$pair" ||
      die "merge $pair into $dir: $(cat "$dir.$pair.err")"
  done
}
# restores LABEL DIR N STATE: restore N of DIR succeeds and leaves the state STATE.
restores() {
  restore "$2" "$3" "$2.r$3" || {
    fail "$1: restore $3 refused: $(cat "$2.r$3.err")"
    return
  }
  check_state "$1" "$2" "$4" "not the state kept"
}

# --- Copies onto the backups after three merges. ------------------------------------------------
T=$work/T
merges "$T" E0 E N
cp "$T/SCHL2009.DAT" "$T/SCHL2009.bak"
dd if="$T/FLUR2009.DAT" of="$T/ARB2009.bak" bs=512 count=1 conv=notrunc status=none
verlauf "$T" "$work/v1" || fail "verlauf after copies onto the backups: $(cat "$work/v1.err")"
[ "$(sound_generations "$work/v1.out")" = 3 ] ||
  fail "not every state is listed sound after copies onto the backups: $(cat "$work/v1.out")"
expect beforeN "$work/ref-E" "$work/ref-E0"
restores "after copies onto the backups" "$T" 1 "$work/beforeN.tar"

# --- An edit through the user's own link to a data file. ---------------------------------------
L=$work/L
merges "$L" E0
ln "$L/ARB2009.DAT" "$work/my-ARB2009.DAT"
merges "$L" E
printf 'edited' | dd of="$work/my-ARB2009.DAT" bs=1 seek=10 conv=notrunc status=none
expect beforeE "$work/ref-E0"
restores "after an edit through the user's own link" "$L" 1 "$work/beforeE.tar"

# --- A same-size rewrite with the time put back. ------------------------------------------------
R=$work/R
merges "$R" E0 E
touch -r "$R/SCHL2009.DAT" "$work/stamp"
printf 'rewritten' | dd of="$R/SCHL2009.DAT" bs=1 seek=20 conv=notrunc status=none
touch -m -r "$work/stamp" "$R/SCHL2009.DAT"
state "$R" >"$work/rewritten.tar"
merges "$R" N
restores "after a same-size rewrite with the time put back" "$R" 1 "$work/rewritten.tar"

# --- An access entry denying a user the data file. ----------------------------------------------
if command -v setfacl >/dev/null && setfacl -m u:0:r "$work/stamp" 2>/dev/null; then
  test_user schlagmerge-deny
  A=$work/A
  merges "$A" E0 E
  restore "$A" 1 "$A.r1" || die "restore: $(cat "$A.r1.err")"
  chmod 644 "$A/SCHL2009.DAT"
  setfacl -m "u:$uid:---" "$A/SCHL2009.DAT"
  merges "$A" N
  as_user cat "$A/SCHL2009.bak" >/dev/null 2>&1 &&
    fail "a user denied the data file reads its backup"
  getfacl -cpn "$A/SCHL2009.bak" 2>/dev/null | grep -q "^user:$uid:---" ||
    fail "the backup lacks the data file's access entry: $(getfacl -cp "$A/SCHL2009.bak")"
else
  echo "no access lists here: the backup's access entry is not checked"
fi

# --- A source rewritten with the same size and time while the merge waits at its question. ------
S=$work/S Q=$work/Q
cp -r "$work/Na" "$S"
merges "$Q" E
state "$Q" >"$work/beforeQ.tar"
mkfifo "$work/answers"
timeout 60 "$cli" merge "$S" "$work/Nb" "$Q" --year 2009 <"$work/answers" >"$work/q.out" 2>"$work/q.err" &
pid=$!
bg_pids+=("$pid")
exec 7>"$work/answers"
for _ in $(seq 600); do
  has_text "$work/q.err" "[j/n]" && break
  alive || break
  pause_us 50000
done
has_text "$work/q.err" "[j/n]" || die "the merge asked nothing: $(cat "$work/q.err")"
touch -r "$S/ARB2009.DAT" "$work/stamp"
printf 'rewritten' | dd of="$S/ARB2009.DAT" bs=1 seek=30 conv=notrunc status=none
touch -m -r "$work/stamp" "$S/ARB2009.DAT"
yes j >&7 2>/dev/null &
answering=$!
wait "$pid"
rc=$?
kill "$answering" 2>/dev/null
exec 7>&-
[ $rc -ne 0 ] || fail "a source rewritten while the merge waited was saved as it is now"
check_unchanged "a source rewritten while the merge waited" "$Q" "$work/beforeQ.tar"
has_text "$work/q.out" "ARB2009.DAT" || fail "the rewritten source is not named: $(cat "$work/q.out")"

finish
