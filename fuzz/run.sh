#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each on a copy of its committed corpus.
#   fuzz/run.sh [SECONDS] [TARGET...]   explores for SECONDS (default 60) per target, new paths
#                                       each time
#   fuzz/run.sh --ci [TARGET...]        a fixed number of inputs from a fixed seed (about a
#                                       minute per target here): the same amount of work on a
#                                       slow machine as on a fast one, starting from the
#                                       committed corpus only
# Findings are left as crash-* files in build-fuzz/findings; copy each into fuzz/corpus/<target>/
# once fixed, so the replay tests keep running it.
set -euo pipefail
cd "$(dirname "$0")/.."
ci=false
seconds=60
if [ "${1:-}" = --ci ]; then
  ci=true
  shift
elif [ $# -gt 0 ]; then
  seconds=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_load_year fuzz_ini_file fuzz_real48 fuzz_history_input fuzz_merge)

# Inputs per target in CI mode: about a minute each on a two-core machine.
declare -A ci_runs=([fuzz_load_year]=5000 [fuzz_ini_file]=300000 [fuzz_real48]=300000
  [fuzz_history_input]=300000 [fuzz_merge]=1500)

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target "${targets[@]}"
mkdir -p build-fuzz/findings
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  if $ci; then
    # A corpus grown by earlier runs would send the fixed seed elsewhere.
    rm -rf "$work"
    budget=(-seed=1 -runs="${ci_runs[$t]}")
    echo "== $t: ${ci_runs[$t]} inputs, seed 1"
  else
    budget=(-max_total_time="$seconds")
    echo "== $t for ${seconds}s"
  fi
  mkdir -p "$work"
  cp -n fuzz/corpus/$t/* "$work"/ 2>/dev/null || true
  log=build-fuzz/findings/$t.log
  status=0
  build-fuzz/fuzz/$t "${budget[@]}" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix=build-fuzz/findings/$t- -print_final_stats=1 "$work" >"$log" 2>&1 || status=$?
  grep -E "^(Done|stat::number_of_executed_units|SUMMARY)" "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "$log"
    echo "$t: finding (exit $status), see build-fuzz/findings/"
    exit 1
  fi
done
