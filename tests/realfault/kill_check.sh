#!/usr/bin/env bash
# kill -9 at points spread over a `check --yes` that corrects a folder of tens of MB, and as soon
# as its temporary files appear. The next `check --yes` then works: what the killed run left of
# its own (temporaries, second names of the data files) is tidied away without being taken for
# another program's change to the files it just read, and it ends with exit 0 and the folder
# corrected, nothing of ours left. Prints where the kills landed; fails with fewer than 10 kills.
# Usage: kill_check.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
shopt -s nullglob

"$gen" "$work/defects" --year 2009 --seed 7 --fields 6000 --work 12000 --parts 6000 \
  --leases 100 --defects >/dev/null || die "generator failed"
T=$work/T
check() { timeout 60 "$cli" check "$T" --year 2009 --yes >"$1.out" 2>"$1.err"; }
kills=0
declare -A phases=()

# start_check: a fresh copy of the folder and its check in the background ($pid).
start_check() {
  rm -rf "$T"
  cp -a "$work/defects" "$T"
  "$cli" check "$T" --year 2009 --yes >"$work/killed.out" 2>&1 &
  pid=$!
  bg_pids=("$pid")
}

# What a check that ran through writes, the same however often it is started.
start_check
wait "$pid" || die "clean check failed: $(cat "$work/killed.out")"
state "$T" >"$work/corrected.tar"
t0=${EPOCHREALTIME/./}
start_check
wait "$pid"
duration=$((${EPOCHREALTIME/./} - t0))
echo "a clean check takes $((duration / 1000)) ms"

# kill_and_check LABEL: kills the check, then the next check must complete the correction.
kill_and_check() {
  local label=$1 rc phase=before
  kill -9 "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  rc=$?
  bg_pids=()
  if [ $rc -ne 137 ]; then
    phases["ended before the kill"]=$((${phases["ended before the kill"]:-0} + 1))
    return
  fi
  kills=$((kills + 1))
  local leftovers=("$T"/.*.tmp-* "$T"/.schlagmerge-*.alt)
  ((${#leftovers[@]} > 0)) && phase="with leftovers"
  [ -e "$T/.schlagmerge.journal" ] && phase="after the journal"
  phases[$phase]=$((${phases[$phase]:-0} + 1))
  check "$work/next"
  rc=$?
  [ $rc -eq 0 ] ||
    fail "$label ($phase): the next check ended with exit $rc: $(cat "$work/next.out" "$work/next.err")"
  check_state "$label ($phase), next check" "$T" "$work/corrected.tar" \
    "the folder is not the corrected one"
}

mkfifo "$work/pause"
for i in $(seq 1 16); do
  delay=$((duration * (2 * i - 1) / 32))
  start_check
  pause_us "$delay"
  kill_and_check "kill at $((delay / 1000)) ms"
done
for pattern in '.*.tmp-*' '.schlagmerge-*.alt' '.schlagmerge-SCHL2009.bak.tmp-*'; do
  for _ in 1 2 3; do
    start_check
    wait_for "$pattern"
    kill_and_check "kill once $pattern is there"
  done
done
for phase in "${!phases[@]}"; do echo "$phase: ${phases[$phase]}"; done
((kills >= 10)) || fail "only $kills kills landed"
finish
