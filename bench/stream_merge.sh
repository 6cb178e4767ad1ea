#!/usr/bin/env bash
# Times a merge of the large pair (A: `schlagmerge-cli merge` of two sources of 16,000 fields,
# 352,000 work records and 128,000 parcel parts each, 442 MB, into an empty target) against a
# durable copy of the same bytes (B: `cat` of both sources' files into the target, then `sync` of
# them and the folder), and again with four times the work records, to show that the merge's
# memory does not grow with them.
#   bench/stream_merge.sh [PAIRS]        (default 7 pairs after one warm-up)
# With BENCH_BUILD=folder it times the programs of that build folder instead of building
# build-release (for instance a build of an earlier commit, to compare).
# A and B run in turn, A B A B ..., so a drift of the machine's speed hits both; prints the
# medians of A and B, the ratio A/B pair by pair (median, lowest, highest), A's peak memory
# (/usr/bin/time %M: median, highest) and the machine's load before and after. Work files go to
# $BENCH_DIR (default /tmp/schlagmerge-stream-bench) and are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-7}
work=${BENCH_DIR:-/tmp/schlagmerge-stream-bench}
year=2009

# shellcheck source=bench/paired_runs.sh
. bench/paired_runs.sh
bench_program schlagmerge-cli schlagmerge-gen
trap 'rm -rf "$work"' EXIT
gen=$build/bench/schlagmerge-gen
files=(SCHL$year.DAT ARB$year.DAT FLUR$year.DAT Verpaech.dat)

run_a() {
  rm -rf "$work/T" && mkdir "$work/T"
  local t0 t1
  t0=$(now)
  /usr/bin/time -f %M -o "$work/mem" "$cli" merge "$work/S1" "$work/S2" "$work/T" --year $year --yes >/dev/null 2>&1
  t1=$(now)
  cat "$work/mem" >>"$work/mems"
  echo $(((t1 - t0) / 1000))
}

run_b() { durable_copy "$work/S1" "$work/S2" "$work/T" "${files[@]}"; }

echo "load before: $(uptime)"
printf '%-8s %10s %14s %8s %8s %22s %18s\n' "work" "records" "source-bytes" "A-ms" "B-ms" "A/B median (low-high)" "peak MiB (max)"
for work_records in 352000 1408000; do
  rm -rf "$work/S1" "$work/S2"
  "$gen" "$work/S1" --year $year --fields 16000 --work $work_records --parts 128000 --seed 1 --first-number 1
  "$gen" "$work/S2" --year $year --fields 16000 --work $work_records --parts 128000 --seed 2 --first-number 30001
  bytes=$(cat "$work"/S1/* "$work"/S2/* | wc -c)
  rm -f "$work/mems"
  paired "$pairs" run_a run_b
  mems=()
  mapfile -t mems <"$work/mems"
  m=$(printf '%s\n' "${mems[@]}" | median)
  mhi=$(printf '%s\n' "${mems[@]}" | sort -g | tail -1)
  awk -v w="$work_records" -v recs=$((2 * (16000 + work_records + 128000))) -v bytes="$bytes" \
    -v a="$a" -v b="$b" -v r="$ratio" -v lo="$low" -v hi="$high" -v m="$m" -v mhi="$mhi" \
    'BEGIN { printf "%-8d %10d %14d %8.0f %8.0f %8.2f (%.2f-%.2f) %10.1f (%.1f)\n", w, recs, bytes, a/1000, b/1000, r, lo, hi, m/1024, mhi/1024 }'
done
echo "load after: $(uptime)"
