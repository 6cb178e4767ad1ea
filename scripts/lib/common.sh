# shellcheck shell=bash
# Helpers shared by the scripts that check the program from outside: the package and fresh-machine
# checks under scripts/ and the real-fault tests under tests/realfault/. Meant to be sourced.

failures=0

# skip REASON: ends the script as skipped (CTest's SKIP_RETURN_CODE 77), telling why.
skip() {
  echo "SKIP: $*"
  exit 77
}
# fail MESSAGE: counts a failed check and goes on, so that one run shows every failure.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

is_root() { [ "$(id -u)" -eq 0 ]; }

# can_make_mount_namespace: a private mount namespace can be made here (not so in every
# container).
can_make_mount_namespace() {
  command -v unshare >/dev/null && unshare --mount --propagation private true 2>/dev/null
}

# rerun_in_own_mount_namespace "$@": for a script that mounts: runs the script again, with the
# same arguments, in a mount namespace of its own, so that none of its mounts can outlive it. Call
# it with the script's arguments before anything else is done; in the re-run it returns at once.
# The marker holds the process id, which exec keeps: a script started from such a script gets its
# own namespace too.
rerun_in_own_mount_namespace() {
  [ "${SCHLAGMERGE_OWN_MOUNT_NS:-}" = "$$" ] && return 0
  export SCHLAGMERGE_OWN_MOUNT_NS=$$
  exec unshare --mount --propagation private "$BASH" "$0" "$@"
}

# The mounts made through tracked_mount, in order, for unmount_tracked.
tracked_mounts=()

# tracked_mount TARGET MOUNT_ARGUMENTS...: mounts, noting the target for unmount_tracked.
tracked_mount() {
  local target=$1
  shift
  mount "$@" "$target" || return 1
  tracked_mounts+=("$target")
}

# untrack_mount TARGET: unmounts one tracked mount now.
untrack_mount() {
  umount "$1" || return 1
  local keep=() m
  for m in "${tracked_mounts[@]}"; do [ "$m" = "$1" ] || keep+=("$m"); done
  tracked_mounts=("${keep[@]}")
}

# unmount_tracked: unmounts every tracked mount, the latest first; lazily where one is busy.
unmount_tracked() {
  local i
  for ((i = ${#tracked_mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${tracked_mounts[i]}" 2>/dev/null || umount -R -l "${tracked_mounts[i]}"
  done
  tracked_mounts=()
}

# clean_up_at_exit FUNCTION: runs FUNCTION when the script ends, also when it is stopped (TERM or
# INT end it through exit, so that the EXIT trap runs).
clean_up_at_exit() {
  # shellcheck disable=SC2064 # FUNCTION is named now, and runs then
  trap "$1" EXIT
  trap 'exit 143' TERM INT
}

# test_user NAME TOOL...: sets uid and gid to those of the user NAME, made as a system user
# without home or login where it does not exist (then named in created_user, for
# remove_created_user). Skips where setpriv or a TOOL is missing or the user cannot be made.
test_user() {
  local name=$1 tool
  shift
  for tool in setpriv "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not available"
  done
  if ! id -u "$name" >/dev/null 2>&1; then
    command -v useradd >/dev/null || skip "useradd is not available"
    useradd --system --no-create-home --shell /usr/sbin/nologin "$name" ||
      skip "cannot create the user $name"
    created_user=$name
  fi
  uid=$(id -u "$name") gid=$(id -g "$name")
}
# remove_created_user: removes the user test_user made, if it made one.
remove_created_user() {
  [ -z "${created_user:-}" ] || userdel "$created_user" 2>/dev/null
}
# as_user COMMAND...: runs COMMAND as the test user, without root's groups.
as_user() { setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "$@"; }
