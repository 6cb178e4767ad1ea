#!/usr/bin/env bash
# Runs one of the README's commands the way a new machine meets it: in a minimal Debian 12 root
# that has only git, ca-certificates and sudo, on a fresh clone of this repository's committed
# state (HEAD). For example:
#   scripts/check-fresh-machine.sh scripts/build-windows.sh
#   scripts/check-fresh-machine.sh scripts/test.sh
# Needs root (debootstrap, chroot, mounts). The root is kept pristine in build-fresh/ and used as
# a throw-away copy each time; downloaded packages are kept there too.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || {
  echo "usage: $0 COMMAND..." >&2
  exit 2
}
source scripts/package_root.sh
root_script_in_own_namespace check-fresh-machine.sh "$@"
# What the README takes a new machine to have besides Debian's minimal base.
root_packages=(git ca-certificates sudo)

started=$SECONDS
cache=$PWD/build-fresh
mkdir -p "$cache/apt-archives"
root=$cache/root
clean_up_at_exit unmount_tracked
make_pristine_root "$cache/pristine" "$cache/bookworm-minbase.tgz" "$cache/apt-archives"
use_fresh_root "$root" "$cache/pristine" "$cache/changes"
mount_root "$root" "$cache/apt-archives"
echo "fresh root ready ($((SECONDS - started)) s)"

# The clone is made from a bundle of HEAD, so the root needs no view of this folder.
git bundle create "$root/tmp/repo.bundle" HEAD >/dev/null 2>&1
in_root git init -q /root/schlagmerge
in_root git -C /root/schlagmerge fetch -q /tmp/repo.bundle HEAD
in_root git -C /root/schlagmerge checkout -q -b main FETCH_HEAD
quoted=$(printf '%q ' "$@")
status=0
in_root bash -c "cd /root/schlagmerge && $quoted" || status=$?
echo "'$*' ended with status $status after $((SECONDS - started)) s on a fresh minimal Debian 12"
exit "$status"
