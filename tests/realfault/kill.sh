#!/usr/bin/env bash
# kill -9 at points spread over a merge of tens of MB into a target holding an earlier merge (and
# its backups): at fractions of a clean run's duration, and as soon as temporary files or the
# journal appear. After each kill every data file is either the old or the complete new one (a new
# one only once its backup is in place), every backup the older or the old content, and without a
# journal the target is all old or all new. The next run completes it: exit 0, the new merge, the
# old files as backups (the new ones when the killed run had done all its renames), nothing
# hidden left. Prints where the kills landed; fails with fewer than 20 kills, or with none while
# staging or after the journal.
# Usage: kill.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
shopt -s nullglob

large_merges
put_state "$work/target.dir" "$work/ref-O" "$work/ref-P"
expect after "$work/ref-N" "$work/ref-O"
expect after-complete-run "$work/ref-N" "$work/ref-N"

T=$work/T
declare -A phases=()
kills=0 runs=0

# start_merge: a fresh copy of the target and a merge into it in the background ($pid).
start_merge() {
  rm -rf "$T"
  cp -a "$work/target.dir" "$T"
  "$cli" merge "$work/Na" "$work/Nb" "$T" --year 2009 --yes >"$work/killed.out" 2>&1 &
  pid=$!
  bg_pids=("$pid")
}

# sums DIR NAME...: the files' MD5 sums into the array `sum` (one process for all files).
declare -A sum
sums() {
  local dir=$1 line
  shift
  sum=()
  while read -r line; do
    sum[${line#*  }]=${line%%  *}
  done < <(cd "$dir" && md5sum -- "$@" 2>/dev/null)
}
declare -A old new older
sums "$work/ref-O" "${DATA[@]}"
for f in "${DATA[@]}"; do old[$f]=${sum[$f]}; done
sums "$work/ref-N" "${DATA[@]}"
for f in "${DATA[@]}"; do new[$f]=${sum[$f]}; done
sums "$work/ref-P" "${DATA[@]}"
for f in "${DATA[@]}"; do older[$f]=${sum[$f]}; done

# kill_and_check LABEL: kills the merge, checks the target, completes it by the next run.
kill_and_check() {
  local label=$1 rc f b all_new=1 all_old=1 journal=0 temps phase want
  kill -9 "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  rc=$?
  bg_pids=()
  runs=$((runs + 1))
  if [ $rc -ne 137 ]; then
    # It ended before the kill: then it must have written the merge.
    [ $rc -eq 0 ] || fail "$label: the merge ended by itself with exit $rc"
    check_written "$label (not killed)" "$T" "$work/after.tar"
    phases["ended before the kill"]=$((${phases["ended before the kill"]:-0} + 1))
    echo "$label: ended before the kill"
    return
  fi
  kills=$((kills + 1))
  temps=("$T"/.*.tmp-*)
  [ -e "$T/.schlagmerge.journal" ] && journal=1
  sums "$T" "${DATA[@]}" "${BAKS[@]}"
  for f in "${DATA[@]}"; do
    b=${f%.*}.bak
    case ${sum[$f]:-none} in
      "${old[$f]}") all_new=0 ;;
      "${new[$f]}")
        all_old=0
        [ "${sum[$b]:-}" = "${old[$f]}" ] ||
          fail "$label: $f replaced before its backup was in place"
        ;;
      *)
        fail "$label: $f is neither the old nor the new file"
        all_new=0 all_old=0
        ;;
    esac
    [ "${sum[$b]:-}" = "${old[$f]}" ] || [ "${sum[$b]:-}" = "${older[$f]}" ] ||
      fail "$label: $b is neither the earlier backup nor a backup of $f"
  done
  if ((journal && all_new && ${#temps[@]} == 0)); then
    phase="after the journal, renames done"
  elif ((journal)); then
    phase="after the journal"
  elif ((${#temps[@]} > 0)); then
    phase="staging"
  elif ((all_new)); then
    phase="after completion"
  else
    phase="before staging"
  fi
  # Without a journal nothing may be replaced yet, or everything already is.
  if ((!journal && !all_old && !(all_new && ${#temps[@]} == 0))); then
    fail "$label ($phase): target mixed without a journal: $(ls -A "$T" | tr '\n' ' ')"
  fi
  if ((!journal && all_old)); then
    for f in "${DATA[@]}"; do
      [ "${sum[${f%.*}.bak]:-}" = "${older[$f]}" ] ||
        fail "$label ($phase): ${f%.*}.bak replaced without a journal"
    done
  fi
  phases[$phase]=$((${phases[$phase]:-0} + 1))
  echo "$label: killed $phase"
  # A killed run that had done all its renames is over: the next run backs up its new files.
  want=after
  if ((all_new && ${#temps[@]} == 0)); then
    want=after-complete-run
    phases["(next run backs up new files)"]=$((${phases["(next run backs up new files)"]:-0} + 1))
  fi

  merge "$work/Na" "$work/Nb" "$T" "$work/rerun"
  rc=$?
  [ $rc -eq 0 ] ||
    fail "$label ($phase): the next run ended with exit $rc: $(cat "$work/rerun.err")"
  if has_line "$work/rerun.out" "Unterbrochenes Speichern im Zielordner vervollständigt"; then
    ((journal)) || fail "$label ($phase): the next run completed a journal that was not there"
  else
    ((!journal)) || fail "$label ($phase): the next run did not tell that it completed the journal"
  fi
  check_written "$label ($phase), next run" "$T" "$work/$want.tar"
}

time_clean_runs "$work/killed.out" start_merge

# At fractions of the clean run.
mkfifo "$work/pause"
for i in $(seq 1 20); do
  delay=$((duration * (2 * i - 1) / 40))
  start_merge
  pause_us "$delay"
  kill_and_check "kill at $((delay / 1000)) ms"
done
# Runs under load vary: runs that ended before their kill are made up at random earlier points.
for ((try = 0; try < 20 && kills < 20; try++)); do
  delay=$((duration * (RANDOM % 800) / 1000))
  start_merge
  pause_us "$delay"
  kill_and_check "kill at $((delay / 1000)) ms"
done
# As soon as something appears: the first temporary file, later ones.
for pattern in '.*.tmp-*' '.*.tmp-*' '.schlagmerge-ARB2009.DAT.tmp-*' '.schlagmerge-Verpaech.dat.tmp-*'; do
  start_merge
  wait_for "$pattern"
  kill_and_check "kill once $pattern is there"
done
# The journal's window is short: kill at growing delays after its temporary file appears, until
# kills landed with renames pending and after all of them.
for ((try = 0; try < 16 && (${phases["after the journal"]:-0} < 2 ||
  ${phases["(next run backs up new files)"]:-0} < 1); try++)); do
  start_merge
  wait_for '.schlagmerge.journal.tmp-*'
  until=$((${EPOCHREALTIME/./} + try * 300))
  while ((${EPOCHREALTIME/./} < until)); do :; done
  kill_and_check "kill $((try * 300)) us after the journal's temporary file appeared"
done

# On a fast disk that window may be shorter than this script's reaction: strace's fault injection
# then kills the merge for certain as it enters its first rename after the journal's, and as it
# enters the removal of the journal after its last rename.
# nth_call LOG SYSCALLS NAME: the first call in LOG (one of SYSCALLS) whose last argument is
# NAME, and how many calls of that syscall came up to it, counted the way strace's `when` does.
nth_call() {
  awk -v want="$3" -v set="$2" '
    { call = $0; sub(/^[0-9]+ +/, "", call); name = call; sub(/\(.*/, "", name) }
    index("," set ",", "," name ",") == 0 { next }
    { n[name]++ }
    index(call, "\"" want "\")") { print name, n[name]; exit }' "$1"
}
if command -v strace >/dev/null; then
  renames=rename,renameat,renameat2 unlinks=unlink,unlinkat
  rm -rf "$T"
  cp -a "$work/target.dir" "$T"
  strace -f -qq -o "$work/calls" -e trace=$renames,$unlinks \
    "$cli" merge "$work/Na" "$work/Nb" "$T" --year 2009 --yes >"$work/traced.out" 2>&1 ||
    die "traced merge failed: $(cat "$work/traced.out")"
  read -r rename_call n < <(nth_call "$work/calls" "$renames" "$T/.schlagmerge.journal")
  read -r unlink_call m < <(nth_call "$work/calls" "$unlinks" "$T/.schlagmerge.journal")
  [ -n "${n:-}" ] && [ -n "${m:-}" ] || die "the traced merge showed no journal"
  for at in "$rename_call:$((n + 1))" "$unlink_call:$m"; do
    rm -rf "$T"
    cp -a "$work/target.dir" "$T"
    strace -f -qq -o /dev/null -e trace=$renames,$unlinks \
      -e inject="${at%%:*}:signal=SIGKILL:when=${at#*:}" \
      "$cli" merge "$work/Na" "$work/Nb" "$T" --year 2009 --yes >"$work/killed.out" 2>&1 &
    pid=$!
    bg_pids=("$pid")
    while alive; do sleep 0.05; done
    kill_and_check "killed by strace entering ${at%%:*} call ${at#*:}"
  done
else
  echo "strace is not available: the journal's window is tried by timing only"
fi

echo "$runs runs, $kills killed; where the kills landed:"
for phase in "before staging" "staging" "after the journal" "after the journal, renames done" \
  "after completion" "(next run backs up new files)" "ended before the kill"; do
  printf '  %-34s %d\n' "$phase" "${phases[$phase]:-0}"
done
((kills >= 20)) || fail "only $kills kills"
((${phases[staging]:-0} > 0)) || fail "no kill landed while the files were staged"
((${phases["after the journal"]:-0} + ${phases["after the journal, renames done"]:-0} > 0)) ||
  fail "no kill landed after the journal was written"
finish
