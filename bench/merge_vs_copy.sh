#!/usr/bin/env bash
# Times a merge of two synthetic sources (A) against the plain copy of the same files (B), which
# is the physical limit of the job, at 250,000 and 500,000 records per source.
#   bench/merge_vs_copy.sh [RUNS]        (default 5 timed runs after one warm-up each)
# Prints records, bytes, the medians of A and B, the ratio A/B and A's peak memory per source
# byte. Work files go to $BENCH_DIR (default /tmp/schlagmerge-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
work=${BENCH_DIR:-/tmp/schlagmerge-bench}
year=2009

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build-release --target schlagmerge-cli schlagmerge-gen >/dev/null
cli=$PWD/build-release/src/cli/schlagmerge-cli
gen=$PWD/build-release/bench/schlagmerge-gen

now() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

run_a() {
  rm -rf "$work/T" && mkdir -p "$work/T"
  local t0 t1
  t0=$(now)
  /usr/bin/time -f %M -o "$work/mem" "$cli" merge "$work/S1" "$work/S2" "$work/T" --year $year --yes >/dev/null 2>&1
  t1=$(now)
  echo $(( (t1 - t0) / 1000 ))
}

run_b() {
  rm -rf "$work/T" && mkdir -p "$work/T"
  local t0 t1 f
  t0=$(now)
  for f in SCHL$year.DAT ARB$year.DAT FLUR$year.DAT Verpaech.dat; do
    cat "$work/S1/$f" "$work/S2/$f" > "$work/T/$f"
  done
  sync "$work/T/SCHL$year.DAT" "$work/T/ARB$year.DAT" "$work/T/FLUR$year.DAT" "$work/T/Verpaech.dat" "$work/T"
  t1=$(now)
  echo $(( (t1 - t0) / 1000 ))
}

printf '%-10s %12s %14s %10s %10s %8s %14s\n' "per-source" "records" "source-bytes" "A-ms" "B-ms" "A/B" "peak/source"
for per in 250000 500000; do
  fields=$((per / 20)) worked=$((per * 7 / 10)) parts=$((per / 4))
  rm -rf "$work/S1" "$work/S2"
  "$gen" "$work/S1" --year $year --fields $fields --work $worked --parts $parts --seed 1 --first-number 1
  "$gen" "$work/S2" --year $year --fields $fields --work $worked --parts $parts --seed 2 --first-number 30001
  bytes=$(cat "$work"/S1/* "$work"/S2/* | wc -c)
  run_a >/dev/null; run_b >/dev/null
  a_times=() b_times=() mems=()
  for _ in $(seq "$runs"); do
    a_times+=("$(run_a)"); mems+=("$(cat "$work/mem")")
    b_times+=("$(run_b)")
  done
  a=$(printf '%s\n' "${a_times[@]}" | median)
  b=$(printf '%s\n' "${b_times[@]}" | median)
  mem_kb=$(printf '%s\n' "${mems[@]}" | sort -n | tail -1)
  awk -v per="$per" -v recs=$((2 * (fields + worked + parts))) -v bytes="$bytes" -v a="$a" -v b="$b" -v m="$mem_kb" \
    'BEGIN { printf "%-10d %12d %14d %10.1f %10.1f %8.2f %14.2f\n", per, recs, bytes, a/1000, b/1000, a/b, m*1024/bytes }'
done
rm -rf "$work"
