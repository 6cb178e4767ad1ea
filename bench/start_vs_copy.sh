#!/usr/bin/env bash
# Times the sample merge (A: `schlagmerge-cli merge Quelle1 Quelle2 Ziel` of the sample data into
# an empty target) against a durable copy of the same bytes (B: `cat` of both sources' files into
# the target, then `sync` of them and the folder). With 14 KB of data this is what a run costs
# besides the data: starting, the log settings, locks, journal, history and disk syncs.
#   bench/start_vs_copy.sh [RUNS]        (default 9 pairs after one warm-up)
# With BENCH_BUILD=folder it times the programs of that build folder instead of building
# build-release (for instance a build of an earlier commit, to compare).
# A and B run in turn, A B A B ..., so a drift of the machine's speed hits both; prints the
# medians of A and B, the ratio A/B pair by pair (median, lowest, highest) and the disk syncs of
# one merge and of one start of `years`. Work files go to $BENCH_DIR (default
# /tmp/schlagmerge-start-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
work=${BENCH_DIR:-/tmp/schlagmerge-start-bench}
year=2009

build=${BENCH_BUILD:-build-release}
if [ -z "${BENCH_BUILD:-}" ]; then
  scripts/install-deps.sh
  cmake --preset release >/dev/null
  cmake --build build-release --target schlagmerge-cli schlagmerge-sample-data >/dev/null
fi
rm -rf "$work" && mkdir -p "$work/prog"
# A program of its own folder keeps its INI file and log beside itself: here, not in the build.
cp "$build/src/cli/schlagmerge-cli" "$work/prog/"
cli=$work/prog/schlagmerge-cli
"$build/src/app/schlagmerge-sample-data" "$work" >/dev/null
files=(SCHL$year.DAT ARB$year.DAT FLUR$year.DAT Verpaech.dat)
# shellcheck source=bench/paired_runs.sh
. bench/paired_runs.sh

run_a() {
  rm -rf "$work/Ziel" && mkdir "$work/Ziel"
  local t0 t1
  t0=$(now)
  "$cli" merge "$work/Quelle1" "$work/Quelle2" "$work/Ziel" --year $year --yes >/dev/null 2>&1
  t1=$(now)
  echo $(((t1 - t0) / 1000))
}

run_b() { durable_copy "$work/Quelle1" "$work/Quelle2" "$work/Ziel" "${files[@]}"; }

# Disk syncs of one run of a command, by strace's count (fsync and fdatasync).
syncs() {
  strace -f -c -e trace=fsync,fdatasync -o "$work/strace" "$@" >/dev/null 2>&1 || true
  awk '$NF ~ /^(fsync|fdatasync)$/ {n += $4} END {print n + 0}' "$work/strace"
}

bytes=$(cat "${files[@]/#/$work/Quelle1/}" "${files[@]/#/$work/Quelle2/}" | wc -c)
paired "$runs" run_a run_b
rm -rf "$work/Ziel" && mkdir "$work/Ziel"
merge_syncs=$(syncs "$cli" merge "$work/Quelle1" "$work/Quelle2" "$work/Ziel" --year $year --yes)
years_syncs=$(syncs "$cli" years "$work/Quelle1")
printf '%-8s %6s %8s %8s %8s %14s %12s %12s\n' bytes pairs A-ms B-ms A/B "A/B-range" merge-syncs years-syncs
awk -v bytes="$bytes" -v n="$runs" -v a="$a" -v b="$b" -v r="$ratio" -v lo="$low" -v hi="$high" \
  -v ms="$merge_syncs" -v ys="$years_syncs" \
  'BEGIN {printf "%-8d %6d %8.1f %8.1f %8.2f %6.2f - %5.2f %12d %12d\n", bytes, n, a/1000, b/1000, r, lo, hi, ms, ys}'
rm -rf "$work"
