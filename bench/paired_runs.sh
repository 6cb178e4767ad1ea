# Shared by the benchmarks that time a run (A) against a durable copy of the same bytes (B);
# sourced, not run.

now() { date +%s%N; }

# bench_program TARGET...: the build to measure, $BENCH_BUILD or build-release made here with the
# targets (sets build); with $work set, the command line program copied into $work/prog (sets
# cli): a program of its own folder keeps its INI file and log beside itself, not in the build.
bench_program() {
  build=${BENCH_BUILD:-build-release}
  if [ -z "${BENCH_BUILD:-}" ]; then
    scripts/install-deps.sh
    cmake --preset release >/dev/null
    cmake --build build-release --target "$@" >/dev/null
  fi
  if [ -n "${work:-}" ]; then
    rm -rf "$work" && mkdir -p "$work/prog"
    cp "$build/src/cli/schlagmerge-cli" "$work/prog/"
    cli=$work/prog/schlagmerge-cli
  fi
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# durable_copy FROM1 FROM2 TO FILE...: each file of both folders, one after the other, into the
# file of its name in TO (made empty first), then the files and the folder synced; prints the
# microseconds it took.
durable_copy() {
  local from1=$1 from2=$2 to=$3 t0 t1 f
  shift 3
  rm -rf "$to" && mkdir "$to"
  t0=$(now)
  for f in "$@"; do
    cat "$from1/$f" "$from2/$f" >"$to/$f"
  done
  sync "${@/#/$to/}" "$to"
  t1=$(now)
  echo $(((t1 - t0) / 1000))
}

# paired PAIRS RUN_A RUN_B: one warm-up of each, then PAIRS pairs A B, A B ..., so that a drift
# of the machine's speed hits both. Each run prints its microseconds. Sets a and b (the medians)
# and ratio, low and high (A/B pair by pair: median, lowest, highest).
paired() {
  local pairs=$1 run_a=$2 run_b=$3 ta tb
  local as=() bs=() rs=()
  "$run_a" >/dev/null
  "$run_b" >/dev/null
  for _ in $(seq "$pairs"); do
    ta=$("$run_a")
    tb=$("$run_b")
    as+=("$ta") bs+=("$tb")
    rs+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN {printf "%.3f", a / b}')")
  done
  a=$(printf '%s\n' "${as[@]}" | median)
  b=$(printf '%s\n' "${bs[@]}" | median)
  ratio=$(printf '%s\n' "${rs[@]}" | median)
  low=$(printf '%s\n' "${rs[@]}" | sort -g | head -1)
  high=$(printf '%s\n' "${rs[@]}" | sort -g | tail -1)
}
