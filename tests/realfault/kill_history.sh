#!/usr/bin/env bash
# kill -9 at random moments of merges and restores, one after the other in one target folder, so
# that kills land while a generation is made, filled, sealed or pruned. Afterwards verlauf lists
# no damaged generation and at most the kept number of sound ones, the oldest of them can be
# restored, and every data file in the folder and its history is one of the states merges wrote.
# Prints where the kills landed; fails with fewer than 20 kills.
# Usage: kill_history.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
shopt -s nullglob

# Two pairs of a few MB each: large enough that a kill lands inside a save, two so that every
# merge or restore changes the files.
merge_pair A "1 1 2500 5000 2500 50" "2 5001 2500 5000 2500 50"
merge_pair B "3 1 2000 6000 3000 40" "4 4001 2200 5000 2000 40"
declare -A known
while read -r s _; do known[$s]=1; done < <(md5sum "$work"/ref-[AB]/*)

T=$work/T
H=$T/.schlagmerge-verlauf
put_state "$T" "$work/ref-B"
ops=("merge A" "merge B" "restore")
# start OP: OP in the background ($pid).
start() {
  local args=(restore "$T")
  [ "$1" = restore ] || args=(merge "$work/${1#merge }a" "$work/${1#merge }b" "$T" --year 2009)
  "$cli" "${args[@]}" --yes >"$work/op.out" 2>&1 &
  pid=$!
  bg_pids=("$pid")
}
# unknown_files: the data files (by now every file but the descriptions) in the target and its
# history whose content no merge wrote.
unknown_files() {
  local s f
  while read -r s f; do
    [ -n "${known[$s]:-}" ] || echo "$f"
  done < <(find "$T" -type f ! -name .schlagmerge-stand -exec md5sum {} +)
}

# Clean runs, one of each, to time them: the kills fall within a run's own duration.
declare -A duration
for op in "${ops[@]}"; do
  start "$op"
  t0=${EPOCHREALTIME/./}
  wait "$pid" || die "clean $op failed: $(cat "$work/op.out")"
  duration[$op]=$((${EPOCHREALTIME/./} - t0))
  echo "a clean $op takes $((duration[$op] / 1000)) ms"
done

mkfifo "$work/pause"
kills=0 ended=0
declare -A landed
for ((try = 0; try < 60 && kills < 20; try++)); do
  op=${ops[try % 3]}
  # Reading the sources takes the first part of a run; the saves come later.
  delay=$((duration[$op] * (300 + RANDOM % 800) / 1000))
  start "$op"
  pause_us "$delay"
  kill -9 "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  rc=$?
  bg_pids=()
  if [ $rc -ne 137 ]; then
    # Ended before the kill: as any run after a kill it completes or takes back what was left.
    [ $rc -eq 0 ] || fail "$op after a kill ended by itself with exit $rc: $(cat "$work/op.out")"
    ended=$((ended + 1))
    continue
  fi
  kills=$((kills + 1))
  journal=none
  [ -e "$T/.schlagmerge.journal" ] && journal=journal
  unfinished=("$H"/*.unfertig)
  ((${#unfinished[@]} == 0)) || journal+=", unfinished generation"
  landed["$op ($journal)"]=$((${landed["$op ($journal)"]:-0} + 1))
  for f in "${DATA[@]}"; do [ -e "$T/$f" ] || fail "$op killed at $((delay / 1000)) ms: $f is gone"; done
done

verlauf() { timeout 60 "$cli" verlauf "$T" >"$work/$1.out" 2>"$work/$1.err"; }
verlauf v1 || fail "verlauf after the kills: exit $? $(cat "$work/v1.err")"
has_text "$work/v1.out" beschädigt && fail "verlauf lists a damaged generation: $(cat "$work/v1.out")"
sound=$(sound_generations "$work/v1.out")
((sound <= 10)) || fail "$sound sound generations kept: $(cat "$work/v1.out")"
((sound > 0)) || fail "no generation listed: $(cat "$work/v1.out")"
timeout 60 "$cli" restore "$T" "$sound" --yes >"$work/r.out" 2>"$work/r.err" ||
  fail "restore of the oldest generation, Nr. $sound: exit $? $(tail -1 "$work/r.err")"
for f in "${DATA[@]}"; do [ -e "$T/$f" ] || fail "after the restore $f is gone"; done
lost=$(unknown_files)
[ -z "$lost" ] || fail "files whose content no merge wrote: $lost"

echo "$kills kills, $ended runs ended before their kill, $sound sound generations; where the kills landed:"
for phase in "${!landed[@]}"; do printf '  %-45s %d\n' "$phase" "${landed[$phase]}"; done
((kills >= 20)) || fail "only $kills kills"
finish
