# shellcheck shell=bash
# Shared by the real-fault scripts, which drive schlagmerge-cli against real kernel faults (full
# file systems, read-only mounts, missing permissions, special files, concurrent and killed runs).
# Each script calls rf_init "$@" first; it skips (exit 77) where the faults cannot be made.
# Starting a process is slow on small machines, so the checks use few of them: a folder's state is
# one tar stream (names incl. hidden ones, types, modes, owners, sizes, link targets, contents).
set -uo pipefail
export LC_ALL=C
# shellcheck source=scripts/lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

DATA=(SCHL2009.DAT ARB2009.DAT FLUR2009.DAT Verpaech.dat)
BAKS=(SCHL2009.bak ARB2009.bak FLUR2009.bak Verpaech.bak)
bg_pids=()

die() {
  echo "ERROR: $*"
  exit 1
}
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

rf_cleanup() {
  local pid
  for pid in "${bg_pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  for pid in "${bg_pids[@]}"; do wait "$pid" 2>/dev/null; done
  unmount_tracked
  remove_created_user
  remove_office
  # A script's own leftovers outside $work.
  if declare -F more_cleanup >/dev/null; then more_cleanup; fi
  [ -n "${work:-}" ] || return 0
  if grep -qF " $work/" /proc/self/mounts; then
    echo "WARNING: something is still mounted below $work; left in place"
  else
    rm -rf "$work"
  fi
}

# rf_init "$@": checks root and tools, re-runs the script in a private mount namespace (so that no
# mount outlives it), makes $work and copies the program to $work/bin (the INI file and the Log
# folder go beside it). Sets cli, gen, work.
rf_init() {
  [ $# -ge 2 ] || die "usage: $0 CLI GENERATOR"
  is_root || skip "needs root (mounts, users, special files)"
  local tool
  for tool in mount umount mkfifo timeout tar cmp find; do
    command -v "$tool" >/dev/null || skip "$tool is not available"
  done
  if can_make_mount_namespace; then rerun_in_own_mount_namespace "$@"; fi
  gen=$2
  work=$(mktemp -d /tmp/realfault.XXXXXX) || die "mktemp failed"
  clean_up_at_exit rf_cleanup # also when a timeout ends the script
  chmod 755 "$work"
  mkdir "$work/probe"
  mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null || skip "cannot mount a tmpfs"
  umount "$work/probe"
  rmdir "$work/probe"
  mkdir "$work/bin"
  cp "$1" "$work/bin/" || die "cannot copy $1"
  cli=$work/bin/$(basename "$1")
}

# office: a farm office's group, schlagmerge-buero, with two members, schlagmerge-anna and
# schlagmerge-ben, made as system users without home or login where they do not exist (and
# removed again at the end). Sets group, anna, ben and members. Skips where they cannot be made.
made_users=()
made_group=""
office() {
  local u
  for u in setpriv useradd groupadd userdel groupdel; do
    command -v "$u" >/dev/null || skip "$u is not available"
  done
  group=schlagmerge-buero
  members=(schlagmerge-anna schlagmerge-ben)
  if ! getent group "$group" >/dev/null; then
    groupadd --system "$group" || skip "cannot create the group $group"
    made_group=$group
  fi
  for u in "${members[@]}"; do
    if ! id -u "$u" >/dev/null 2>&1; then
      useradd --system --no-create-home --shell /usr/sbin/nologin -G "$group" "$u" ||
        skip "cannot create the user $u"
      made_users+=("$u")
    fi
  done
  # shellcheck disable=SC2034 # for the scripts that call it
  anna=${members[0]} ben=${members[1]}
}
remove_office() {
  local u
  for u in "${made_users[@]}"; do userdel "$u" 2>/dev/null; done
  [ -z "$made_group" ] || groupdel "$made_group" 2>/dev/null
}

# mount_tmpfs DIR SIZE_IN_PAGES
mount_tmpfs() {
  [ -d "$1" ] || mkdir "$1"
  tracked_mount "$1" -t tmpfs -o "size=$(($2 * 4))k,mode=755" tmpfs || die "mount tmpfs $1"
}
# mount_ro FROM TO: a read-only bind mount of FROM at TO.
mount_ro() {
  mkdir -p "$2"
  tracked_mount "$2" --bind "$1" || die "bind mount $2"
  mount -o remount,bind,ro "$2" || die "remount read-only $2"
}
unmount() { untrack_mount "$1" || die "umount $1"; }

# generate DIR SEED FIRST_NUMBER FIELDS WORK PARTS LEASES
generate() {
  "$gen" "$1" --year 2009 --seed "$2" --first-number "$3" --fields "$4" --work "$5" \
    --parts "$6" --leases "$7" >/dev/null || die "generator failed for $1"
}

# merge S1 S2 TARGET OUT: runs the merge under a timeout (a hang ends as 124); protocol in
# OUT.out, message boxes in OUT.err; returns the exit status.
merge() {
  timeout 60 "$cli" merge "$1" "$2" "$3" --year 2009 --yes >"$4.out" 2>"$4.err"
}

# reference S1 S2 DIR: what a clean merge of S1 and S2 into an empty folder writes.
reference() {
  mkdir -p "$3"
  merge "$1" "$2" "$3" "$3.run" || die "reference merge into $3 failed: $(cat "$3.run.err")"
}

# merge_pair NAME "A" "B": the sources $work/NAMEa and $work/NAMEb, generated with the numbers A
# and B (seed, first number, fields, work records, parcel parts, leases), and what a clean merge of
# the two writes, $work/ref-NAME.
merge_pair() {
  # shellcheck disable=SC2086 # the numbers are meant to split into arguments
  generate "$work/${1}a" $2
  # shellcheck disable=SC2086
  generate "$work/${1}b" $3
  reference "$work/${1}a" "$work/${1}b" "$work/ref-$1"
}

# small_merges: three pairs of small sources, $work/{E0,E,N}{a,b}, and what a clean merge of each
# pair writes, $work/ref-{E0,E,N}: two earlier merges and the new one. Their files take two or three
# pages each (one for the lease file).
small_merges() {
  merge_pair E0 "1 1 4 6 6 1" "2 30 3 5 5 1"
  merge_pair E "3 1 7 12 12 2" "4 50 6 10 10 2"
  merge_pair N "5 1 8 13 14 3" "6 60 7 10 12 2"
}

# large_merges: tens of MB for runs that are interrupted midway: P the target's backups, O its
# data files, N the merge that is interrupted; their references in ref-P, ref-O and ref-N.
large_merges() {
  merge_pair P "1 1 40 120 60 3" "2 50 30 90 45 2"
  merge_pair O "3 1 6000 12000 6000 120" "4 10001 5500 11000 5500 100"
  merge_pair N "5 1 10000 20000 10000 200" "6 20001 9000 18000 9000 150"
}

bak_of() { echo "${1%.*}.bak"; }

# put_state DIR DATA_FROM [BAK_FROM]: the data files of DATA_FROM, and BAK_FROM's data files as
# the backups, as merges one after the other leave them.
put_state() {
  mkdir -p "$1"
  cp "${DATA[@]/#/$2/}" "$1/" || die "cp $2"
  [ $# -lt 3 ] && return 0
  local f
  for f in "${DATA[@]}"; do cp "$3/$f" "$1/$(bak_of "$f")" || die "cp $3/$f"; done
}

# state DIR: the folder's state as a tar stream on stdout, without the folder's history (its
# generations are named by the clock; the history has tests of its own).
state() {
  tar -C "$1" -cf - --sort=name --mtime=@0 --numeric-owner --format=gnu \
    --exclude=./.schlagmerge-verlauf .
}
# expect NAME DATA_FROM [BAK_FROM]: the state put_state makes, in $work/NAME.tar.
expect() {
  local name=$1
  shift
  put_state "$work/$name.dir" "$@"
  state "$work/$name.dir" >"$work/$name.tar"
}
# check_state LABEL DIR STATE_FILE WHAT: DIR is in the state STATE_FILE holds.
check_state() {
  local unfinished=("$2"/.schlagmerge-verlauf/*.unfertig)
  [ -e "${unfinished[0]:-}" ] && fail "$1: a history generation was left unfinished: ${unfinished[*]}"
  state "$2" | cmp -s - "$3" && return 0
  fail "$1: $4; listing expected, then found:"
  tar -tvf "$3" --numeric-owner
  state "$2" | tar -tvf - --numeric-owner
  return 1
}
check_unchanged() { check_state "$1" "$2" "$3" "the target changed"; }
check_written() { check_state "$1" "$2" "$3" "the target is not the complete merge"; }

# has_line FILE LINE: FILE holds LINE (bash only, no process).
has_line() {
  local l
  while IFS= read -r l; do [ "$l" = "$2" ] && return 0; done <"$1"
  return 1
}
# has_text FILE TEXT: FILE holds TEXT anywhere.
has_text() {
  local all
  IFS= read -rd '' all <"$1"
  [[ $all == *"$2"* ]]
}
# sound_generations FILE: how many sound generations the verlauf listing in FILE names.
sound_generations() { grep -cE '^ *[0-9]+  [0-9]{2}\.[0-9]{2}\.[0-9]{4} ' "$1"; }
# last_lines FILE N: sets the array `last` to the file's last N lines (empty ones in front of a
# shorter file).
last_lines() {
  local lines
  mapfile -t lines <"$1"
  while ((${#lines[@]} < $2)); do lines=("" "${lines[@]}"); done
  last=("${lines[@]: -$2}")
}

# check_save_failed LABEL OUT BEFORE_STATE DIR REASON: exit 3 was told as a failed save that left
# the target as it was. Sets failed_file to the file the protocol names.
check_save_failed() {
  local label=$1 out=$2 before=$3 dir=$4 reason=$5 last
  check_unchanged "$label" "$dir" "$before"
  last_lines "$out.out" 3
  failed_file=${last[0]#'!!! Fehler beim Speichern von '}
  failed_file=${failed_file%' !!!'}
  [ "$failed_file" != "${last[0]}" ] && [ "${last[1]}" = "    $reason" ] &&
    [ "${last[2]}" = '!!! Nichts gespeichert: der Zielordner ist unverändert !!!' ] ||
    fail "$label: the protocol ends with: $(printf '%s|' "${last[@]}")"
  has_line "$out.err" 'Fehler: Schlagdaten konnten nicht gespeichert werden!' ||
    fail "$label: no error box: $(cat "$out.err")"
}

# The merges that kill.sh and signals.sh interrupt run into $T in the background as $pid.

# alive: the merge has not ended yet.
alive() {
  local s
  [ -r "/proc/$pid/stat" ] && read -r _ _ s _ <"/proc/$pid/stat" 2>/dev/null && [ "$s" != Z ]
}
# wait_for PATTERN: until a name in the target matches, or the merge ended.
wait_for() {
  local found
  while alive; do
    # shellcheck disable=SC2206 # PATTERN is meant to match names
    found=("$T"/$1)
    ((${#found[@]} == 0)) || return 0
  done
}
# pause_us MICROSECONDS: waits on the FIFO $work/pause that nobody writes (no process to start).
pause_us() { read -rt "$(($1 / 1000000)).$(printf '%06d' $(($1 % 1000000)))" <>"$work/pause"; }

# time_clean_runs MESSAGES START: three clean runs, each started by the function START and
# checked to write $work/after.tar's state; sets duration to the middle one's time from START's
# return, in microseconds, and tells it. MESSAGES is where a failed run's reason is read.
time_clean_runs() {
  local messages=$1 start=$2 i t0 durations=()
  for i in 1 2 3; do
    "$start"
    t0=${EPOCHREALTIME/./}
    wait "$pid" || die "clean merge failed: $(cat "$messages")"
    durations+=($((${EPOCHREALTIME/./} - t0)))
    check_written "clean run $i" "$T" "$work/after.tar"
  done
  read -r _ duration _ < <(printf '%s\n' "${durations[@]}" | sort -n | tr '\n' ' ')
  echo "a clean run takes $((duration / 1000)) ms"
}

# modes DIR [FORMAT]: "name owner:group mode" of every name in DIR but its history, one line each,
# sorted; owners as numbers (%u:%g, the default) or names (%U:%G).
modes() {
  local owners=${2:-%u:%g}
  (cd "$1" && stat -c "%n $owners %a" -- * .[!.]* 2>/dev/null | grep -v '^\.schlagmerge-verlauf ' | sort)
}
# expect_modes LABEL DIR WANT...: DIR holds exactly these names, owners and modes (owners in the
# form of $mode_owners, numbers unless set).
expect_modes() {
  local label=$1 dir=$2 found
  shift 2
  found=$(modes "$dir" "${mode_owners:-}")
  [ "$found" = "$(printf '%s\n' "$@" | sort)" ] ||
    fail "$label: owners and modes, expected then found:"$'\n'"$(printf '%s\n' "$@" | sort)"$'\n'"$found"
}
