#!/usr/bin/env bash
# Two merges of different sources into one target (holding an earlier merge) at the same time,
# each writing tens of MB, so that their saves overlap. At least one writes; one that finds the
# target locked says so and exits 1 without writing; afterwards the target is one complete merge
# (or the second complete merge over the first, with the first as its backups), never a mix.
# Rounds start both big merges together, or a small one as soon as a big one holds the lock (its
# save then copies a big earlier merge as backups, too, so that it holds the lock longer).
# Usage: concurrent.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"

small_merges # E: the target's earlier merge; N: the small merge started into a held lock
merge_pair A "11 1 10000 20000 10000 200" "12 20001 9000 18000 9000 150"
merge_pair B "13 1 9500 19000 9500 180" "14 20001 10500 21000 10500 170"
# The targets before: holding merge E (small) or B (big).
put_state "$work/E.dir" "$work/ref-E"
put_state "$work/B.dir" "$work/ref-B"
# What the target may hold afterwards, named by what wrote its backups and its data files.
expect EA "$work/ref-A" "$work/ref-E"
expect EB "$work/ref-B" "$work/ref-E"
expect AB "$work/ref-B" "$work/ref-A"
expect BA "$work/ref-A" "$work/ref-B"
expect AN "$work/ref-N" "$work/ref-A"

T=$work/T
locked_box="Fehler: Der Ordner $T wird gerade von einem anderen Programmlauf beschrieben."
conflicts=0 both=0

# outcome LABEL NAME RC: checks how one run ended.
outcome() {
  local label="$1, merge $2" out=$work/run-$2
  case $3 in
    0) has_line "$out.out" "Zusammengeführte Schlagliste abgespeichert" ||
      fail "$label: exit 0 without the protocol's last line" ;;
    1)
      has_line "$out.err" "$locked_box" ||
        fail "$label: exit 1 without the lock box: $(cat "$out.err")"
      ! has_text "$out.out" "abgespeichert" ||
        fail "$label: locked out, but its protocol says saved"
      ;;
    *) fail "$label: exit $3: $(cat "$out.err")" ;;
  esac
}

# round LABEL START FIRST SECOND MODE: into a target holding merge START; MODE together starts
# both at once; late starts SECOND as soon as FIRST holds the lock.
round() {
  local label=$1 start=$2 first=$3 second=$4 mode=$5 p1 p2 r1 r2 order=
  rm -rf "$T"
  cp -a "$work/$start.dir" "$T"
  merge "$work/${first}a" "$work/${first}b" "$T" "$work/run-$first" &
  p1=$!
  bg_pids+=("$p1")
  if [ "$mode" = late ]; then
    local deadline=$((SECONDS + 20))
    until [ -e "$T/.schlagmerge.lock" ] || ((SECONDS > deadline)); do :; done
  fi
  merge "$work/${second}a" "$work/${second}b" "$T" "$work/run-$second" &
  p2=$!
  bg_pids+=("$p2")
  wait "$p1"
  r1=$?
  wait "$p2"
  r2=$?
  bg_pids=()
  outcome "$label" "$first" "$r1"
  outcome "$label" "$second" "$r2"
  case "$r1$r2" in
    00)
      # Both wrote, one after the other: the backups tell the order.
      both=$((both + 1))
      state "$T" | cmp -s - "$work/$first$second.tar" && order=$first$second || order=$second$first
      ;;
    01) conflicts=$((conflicts + 1)) order=$start$first ;;
    10) conflicts=$((conflicts + 1)) order=$start$second ;;
    *) fail "$label: no merge wrote (exits $r1 $r2)" ;;
  esac
  echo "$label: exit $r1 ($first), $r2 ($second); the target holds (backups, data): ${order:-?}"
  [ -z "$order" ] || check_written "$label" "$T" "$work/$order.tar"
}

for i in 1 2 3 4; do round "together $i" E A B together; done
for i in 1 2; do round "together $i reversed" E B A together; done
for i in 1 2 3; do round "late $i" B A N late; done
echo "$conflicts rounds with one merge locked out, $both with both written one after the other"
((conflicts > 0)) || fail "no round had the two merges overlap"
finish
