#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for SECONDS (default 60) on a copy
# of its committed corpus. Findings are left as crash-* files in build-fuzz/findings; copy each
# into fuzz/corpus/<target>/ once fixed, so the replay tests keep running it.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_load_year fuzz_ini_file fuzz_real48 fuzz_merge)

scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSCHLAGMERGE_FUZZ=ON -DSCHLAGMERGE_WINDOW=OFF -DSCHLAGMERGE_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}"
mkdir -p build-fuzz/findings
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  mkdir -p "$work"
  cp -n fuzz/corpus/$t/* "$work"/ 2>/dev/null || true
  echo "== $t for ${seconds}s"
  log=build-fuzz/findings/$t.log
  status=0
  build-fuzz/fuzz/$t -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix=build-fuzz/findings/$t- -print_final_stats=1 "$work" >"$log" 2>&1 || status=$?
  grep -E "^(Done|stat::number_of_executed_units|SUMMARY)" "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "$log"
    echo "$t: finding (exit $status), see build-fuzz/findings/"
    exit 1
  fi
done
