#!/usr/bin/env bash
# What keeping the previous state costs: a merge into a target that holds the previous merge of
# the same sources (A: its files are replaced, kept in the history and backed up) against a merge
# into an empty target (B: nothing to keep), and the disk that the target folder with its history
# takes after 12 merges of the same sources.
#   bench/history_cost.sh [PAIRS]        (default 7 pairs after one warm-up)
# With BENCH_BUILD=folder it runs the programs of that build folder instead of building
# build-release (for instance a build of an earlier commit, to compare; BENCH_GEN names the
# data generator where that build has none). BENCH_SCALE=N divides
# the record counts of the large pair (16,000 fields, 352,000 work and 128,000 parcel records per
# source) by N. A and B run in turn, A B A B ..., so a drift of the machine's speed hits both;
# prints the medians, the ratio A/B pair by pair (median, lowest, highest), the bytes each run
# wrote to the disk (the merge process's write_bytes), and after 12 merges the target folder's
# disk use (du, each hard-linked file once) against the bytes of its data files. Work files go
# to $BENCH_DIR (default /tmp/schlagmerge-history-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-7}
work=${BENCH_DIR:-/tmp/schlagmerge-history-bench}
scale=${BENCH_SCALE:-1}
year=2009

# shellcheck source=bench/paired_runs.sh
. bench/paired_runs.sh
bench_program schlagmerge-cli schlagmerge-gen
gen=$build/bench/schlagmerge-gen
[ -x "$gen" ] || gen=${BENCH_GEN:-build-release/bench/schlagmerge-gen}
files=(SCHL$year.DAT ARB$year.DAT FLUR$year.DAT Verpaech.dat)

fields=$((16000 / scale)) worked=$((352000 / scale)) parts=$((128000 / scale))
"$gen" "$work/S1" --year $year --fields $fields --work $worked --parts $parts --seed 1 --first-number 1 >/dev/null
"$gen" "$work/S2" --year $year --fields $fields --work $worked --parts $parts --seed 2 --first-number 30001 >/dev/null

# One merge into $1; prints "microseconds bytes-written", the bytes by the merge process's count
# of blocks it sent to the disk (getrusage, 512 bytes each; write_bytes of /proc/PID/io).
merge_into() {
  local t0 t1
  t0=$(now)
  /usr/bin/time -f %O -o "$work/blocks" "$cli" merge "$work/S1" "$work/S2" "$1" --year $year --yes >/dev/null 2>&1
  t1=$(now)
  echo $(((t1 - t0) / 1000)) $(($(tail -1 "$work/blocks") * 512))
}

# A: the target holds the previous merge, made by the program itself (its files as a merge
# leaves them, not in the page cache), and nothing else.
run_a() {
  rm -rf "$work/T" && mkdir "$work/T"
  merge_into "$work/T" >/dev/null
  sync
  merge_into "$work/T"
}

run_b() {
  rm -rf "$work/T" && mkdir "$work/T"
  sync
  merge_into "$work/T"
}

run_a >/dev/null
run_b >/dev/null
a_times=() b_times=() a_bytes=() b_bytes=() ratios=()
for _ in $(seq "$pairs"); do
  read -r a ab < <(run_a)
  read -r b bb < <(run_b)
  a_times+=("$a") b_times+=("$b") a_bytes+=("$ab") b_bytes+=("$bb")
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')")
done
a=$(printf '%s\n' "${a_times[@]}" | median)
b=$(printf '%s\n' "${b_times[@]}" | median)
ab=$(printf '%s\n' "${a_bytes[@]}" | median)
bb=$(printf '%s\n' "${b_bytes[@]}" | median)
ratio=$(printf '%s\n' "${ratios[@]}" | median)
low=$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)
high=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)

rm -rf "$work/T" && mkdir "$work/T"
for _ in $(seq 12); do merge_into "$work/T" >/dev/null; done
data=$(cat "${files[@]/#/$work/T/}" | wc -c)
disk=$(du -s --block-size=1 "$work/T" | cut -f1)
generations=$(find "$work/T/.schlagmerge-verlauf" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l)

printf '%-12s %6s %9s %9s %8s %14s %14s %14s %8s\n' source-bytes pairs A-ms B-ms A/B A/B-range \
  A-written B-written A/B-bytes
awk -v bytes="$(cat "$work"/S1/* "$work"/S2/* | wc -c)" -v n="$pairs" -v a="$a" -v b="$b" \
  -v r="$ratio" -v lo="$low" -v hi="$high" -v ab="$ab" -v bb="$bb" \
  'BEGIN { printf "%-12.0f %6d %9.1f %9.1f %8.2f %6.2f - %-5.2f %14.0f %14.0f %8.2f\n",
           bytes, n, a / 1000, b / 1000, r, lo, hi, ab, bb, ab / bb }'
printf '%-12s %14s %14s %8s\n' merges data-bytes disk-bytes disk/data
awk -v d="$data" -v k="$disk" 'BEGIN { printf "%-12d %14.0f %14.0f %8.2f\n", 12, d, k, k / d }'
echo "generations kept: $generations"
rm -rf "$work"
