#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP at points spread over a merge of tens of MB into a target holding an
# earlier merge (and its backups): at fractions of a clean run's duration, as soon as staged files
# or the journal's temporary file appear, while a question waits for its answer, and (by strace)
# exactly at the last safe point before the journal and as the journal is put in place. A run
# stopped before its journal exits 128 + the signal (130, 143, 129) with the closing line
# "Abgebrochen: nichts gespeichert" and leaves the target byte for byte as it was: no staged
# file, no journal, no lock file (it holds no lock any more); a run whose journal is in place
# completes its commit and exits 0 with the whole merge. Fails with fewer than 10 stops, or
# without a stop by each signal.
# Usage: signals.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
shopt -s nullglob
env --default-signal=INT true 2>/dev/null || skip "env cannot reset signals (coreutils < 8.31)"

large_merges
expect before "$work/ref-O" "$work/ref-P"
expect after "$work/ref-N" "$work/ref-O"

T=$work/T
SIGNALS=(INT TERM HUP)
declare -A status=([INT]=130 [TERM]=143 [HUP]=129) stops_by=()
stops=0 completions=0

# start_merge [ask]: a fresh copy of the target and a merge into it in the background ($pid),
# its protocol in $work/run.out, its boxes in $work/run.err; every question answered Yes, or
# (ask) asked on a standard input that never answers.
start_merge() {
  local answers=(--yes)
  [ "${1:-}" = ask ] && answers=()
  rm -rf "$T"
  cp -a "$work/before.dir" "$T"
  # A script's background job starts with SIGINT ignored, and a program started so keeps it
  # ignored: env puts the three signals back to their defaults, then becomes the merge itself.
  env --default-signal=INT,TERM,HUP "$cli" merge "$work/Na" "$work/Nb" "$T" --year 2009 \
    "${answers[@]}" >"$work/run.out" 2>"$work/run.err" 0<>"$work/pause" &
  pid=$!
  bg_pids=("$pid")
}
# handlers_installed: the merge catches SIGHUP, SIGINT and SIGTERM (bits 1, 2 and 15 of SigCgt).
# Until it runs the program, the process is this script's fork (with its traps) or env.
program=$(basename "$cli")
handlers_installed() {
  local key mask comm
  read -r comm <"/proc/$pid/comm" 2>/dev/null && [ "$comm" = "${program:0:15}" ] || return 1
  while read -r key mask; do
    [ "$key" = SigCgt: ] && (((16#$mask & 0x4003) == 0x4003)) && return 0
  done <"/proc/$pid/status" 2>/dev/null
  return 1
}
wait_for_handlers() {
  while alive && ! handlers_installed; do :; done
}
# start_caught_merge: start_merge, returning once the merge catches the signals.
start_caught_merge() {
  start_merge
  wait_for_handlers
}

# check_run LABEL SIGNAL RC: how a signalled merge ended and what it left.
check_run() {
  local label=$1 sig=$2 rc=$3 last
  if [ "$rc" -eq "${status[$sig]}" ]; then
    stops=$((stops + 1))
    stops_by[$sig]=$((${stops_by[$sig]:-0} + 1))
    last_lines "$work/run.out" 1
    [ "${last[0]}" = "Abgebrochen: nichts gespeichert" ] ||
      fail "$label: exit $rc without the closing line; the protocol ends: ${last[0]};" \
        "messages: $(cat "$work/run.err")"
    check_state "$label" "$T" "$work/before.tar" "stopped, but the target is not as it was"
    echo "$label: stopped, exit $rc"
  elif [ "$rc" -eq 0 ]; then
    completions=$((completions + 1))
    check_written "$label" "$T" "$work/after.tar"
    echo "$label: completed, exit 0"
  else
    fail "$label: exit $rc: $(cat "$work/run.err")"
  fi
  local f
  for f in "$work"/N[ab]/.schlagmerge*; do fail "$label: the source holds $f"; done
}
# signal_and_check LABEL SIGNAL: signals the running merge and checks it.
signal_and_check() {
  kill -s "$2" "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  local rc=$?
  bg_pids=()
  check_run "$1" "$2" "$rc"
}

mkfifo "$work/pause"
# A clean run's duration from the moment its handlers are in place.
time_clean_runs "$work/run.err" start_caught_merge

# At fractions of the clean run, the signals taking turns.
for i in $(seq 1 15); do
  sig=${SIGNALS[i % 3]}
  delay=$((duration * (2 * i - 1) / 30))
  start_caught_merge
  pause_us "$delay"
  signal_and_check "SIG$sig at $((delay / 1000)) ms" "$sig"
done
# As soon as staging begins and as the journal's temporary file appears.
for sig in "${SIGNALS[@]}"; do
  for pattern in '.schlagmerge-*.tmp-*' '.schlagmerge.journal.tmp-*'; do
    start_merge
    wait_for "$pattern"
    signal_and_check "SIG$sig once $pattern is there" "$sig"
  done
done
# While the question whether to overwrite the target waits for an answer.
for sig in "${SIGNALS[@]}"; do
  start_merge ask
  # Asked, and waiting in the read (where the kernel tells where a process sleeps; otherwise a
  # second after the question appeared).
  while alive && ! has_text "$work/run.err" "[j/n]"; do :; done
  until=$((${EPOCHREALTIME/./} + 1000000))
  while alive && ! has_text "/proc/$pid/wchan" pipe_read && ((${EPOCHREALTIME/./} < until)); do
    :
  done
  signal_and_check "SIG$sig at the question" "$sig"
done

# strace puts a signal exactly at the folder's sync before the journal is put in place (the last
# safe point follows it) and at that rename itself (no safe point follows).
if command -v strace >/dev/null; then
  rm -rf "$T"
  cp -a "$work/before.dir" "$T"
  strace -f -qq -o "$work/calls" -e trace=fsync,rename,renameat,renameat2 \
    "$cli" merge "$work/Na" "$work/Nb" "$T" --year 2009 --yes >/dev/null 2>&1 ||
    die "traced merge failed"
  # The journal's rename, and the last fsync before it, counted per syscall as strace's `when`.
  read -r rename_call rename_n fsync_n < <(awk -v journal="$T/.schlagmerge.journal" '
    { call = $0; sub(/^[0-9]+ +/, "", call); name = call; sub(/\(.*/, "", name); n[name]++ }
    name ~ /^rename/ && index(call, "\"" journal "\")") { print name, n[name], n["fsync"]; exit }
  ' "$work/calls")
  [ -n "${fsync_n:-}" ] || die "the traced merge showed no journal"
  for sig in "${SIGNALS[@]}"; do
    for at in "fsync:$fsync_n" "$rename_call:$rename_n"; do
      rm -rf "$T"
      cp -a "$work/before.dir" "$T"
      env --default-signal=INT,TERM,HUP strace -f -qq -o /dev/null \
        -e trace=fsync,rename,renameat,renameat2 \
        -e inject="${at%%:*}:signal=SIG$sig:when=${at#*:}" \
        "$cli" merge "$work/Na" "$work/Nb" "$T" --year 2009 --yes >"$work/run.out" 2>"$work/run.err"
      rc=$?
      label="SIG$sig by strace at ${at%%:*} call ${at#*:}"
      if [ "${at%%:*}" = fsync ]; then
        [ $rc -eq "${status[$sig]}" ] || fail "$label: exit $rc, not ${status[$sig]}"
      else
        [ $rc -eq 0 ] || fail "$label: exit $rc, not 0: the commit was not completed"
      fi
      check_run "$label" "$sig" "$rc"
    done
  done
else
  echo "strace is not available: the journal's window is tried by timing only"
fi

echo "$stops stops (INT ${stops_by[INT]:-0}, TERM ${stops_by[TERM]:-0}, HUP ${stops_by[HUP]:-0})," \
  "$completions completed runs"
((stops >= 10)) || fail "only $stops stops"
for sig in "${SIGNALS[@]}"; do
  ((${stops_by[$sig]:-0} > 0)) || fail "no run was stopped by SIG$sig"
done
finish
