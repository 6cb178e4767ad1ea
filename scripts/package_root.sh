# shellcheck shell=bash
# The Debian 12 root that scripts/check-package.sh installs the package into: made with
# debootstrap from the apt mirror the host uses, kept pristine in the build area, and mounted for
# use. Meant to be sourced.
# shellcheck source=scripts/lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

# What the pristine root holds beyond a minimal Debian: the X server for the window check.
root_packages=(xvfb xauth)
# Raised whenever make_pristine_root sets the root up differently, so that old roots are remade.
root_setup=2
mounted_root=""

# host_uri SUITE: the URI from which the host's apt takes SUITE (main), or nothing.
host_uri() {
  local suite=$1 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas, separated by empty lines.
    awk -v suite="$suite" '
      function check() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && uris != "") {
          print uris
          exit
        }
        types = suites = uris = ""
      }
      /^[[:space:]]*$/ { check(); next }
      /^Types:/ { $1 = ""; types = $0 }
      /^URIs:/ { uris = $2 }
      /^Suites:/ { $1 = ""; suites = $0 }
      END { check() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -e 's/\[[^]]*\]//' "$f" | awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2 }'
  done
}

host_mirror() {
  local uri
  uri=$(host_uri bookworm | head -n 1)
  echo "${uri:-http://deb.debian.org/debian}"
}

# The apt sources of the root: the host's mirrors for bookworm, its updates and security.
root_sources() {
  local suite uri
  for suite in bookworm bookworm-updates bookworm-security; do
    uri=$(host_uri "$suite" | head -n 1)
    [ -n "$uri" ] && echo "deb $uri $suite main"
  done
  return 0
}

# root_script_in_own_namespace NAME ARGS...: for a script that mounts: exits unless run as root,
# and runs the script again in a mount namespace of its own. Call it with the script's arguments
# before anything else is done.
root_script_in_own_namespace() {
  local name=$1
  shift
  is_root || {
    echo "$name needs root" >&2
    exit 1
  }
  rerun_in_own_mount_namespace "$@"
}

# use_fresh_root ROOT PRISTINE WORK: ROOT as a fresh copy of PRISTINE: an overlay whose changes
# go to a tmpfs at WORK (gone with the unmount), or a plain copy where that cannot be mounted.
use_fresh_root() {
  remove_root "$3" && remove_root "$1" || return 1
  mkdir -p "$1" "$3"
  if tracked_mount "$3" -t tmpfs -o size=4g,mode=755 tmpfs 2>/dev/null &&
    mkdir "$3/upper" "$3/work" &&
    tracked_mount "$1" -t overlay -o "lowerdir=$2,upperdir=$3/upper,workdir=$3/work" overlay \
      2>/dev/null; then
    return 0
  fi
  unmount_tracked
  rmdir "$1"
  cp -a "$2" "$1"
}

# in_root COMMAND...: runs a command in the mounted root.
in_root() { chroot "$mounted_root" "$@"; }

# mount_root ROOT ARCHIVES: the kernel's file systems into ROOT, and ARCHIVES as its apt cache.
mount_root() {
  mounted_root=$1
  mkdir -p "$2/partial"
  tracked_mount "$1/proc" -t proc proc || return 1
  tracked_mount "$1/sys" -t sysfs -o ro sysfs || return 1
  tracked_mount "$1/dev" --rbind /dev || return 1
  tracked_mount "$1/var/cache/apt/archives" --bind "$2" || return 1
  cp /etc/resolv.conf "$1/etc/resolv.conf"
}

# remove_root DIR: removes a root folder, but never while anything is mounted below it (a bound
# /dev would be emptied with it).
remove_root() {
  if grep -qE " $1(/| )" /proc/self/mounts; then
    echo "something is still mounted below $1; not removed" >&2
    return 1
  fi
  rm -rf --one-file-system "$1"
}

# make_pristine_root DIR TARBALL ARCHIVES: a minimal Debian 12 root with root_packages, made once
# and made again only when the mirror, the sources or the package list change.
make_pristine_root() {
  local dir=$1 tarball=$2 archives=$3 mirror stamp
  mirror=$(host_mirror)
  stamp="setup=$root_setup mirror=$mirror packages=${root_packages[*]}"
  stamp+=" sources=$(root_sources | tr '\n' ' ')"
  [ -d "$dir" ] && [ "$(cat "$dir.stamp" 2>/dev/null)" = "$stamp" ] && return 0
  remove_root "$dir" && remove_root "$dir.new" || return 1
  rm -f "$dir.stamp"
  if [ ! -s "$tarball" ]; then
    echo "debootstrap: downloading a minimal bookworm from $mirror"
    remove_root "$tarball.work" || return 1
    debootstrap --variant=minbase --make-tarball="$tarball.new" bookworm "$tarball.work" \
      "$mirror" >"$tarball.log" 2>&1 || {
      tail -n 20 "$tarball.log"
      return 1
    }
    remove_root "$tarball.work"
    mv "$tarball.new" "$tarball"
  fi
  echo "debootstrap: unpacking the minimal root"
  debootstrap --variant=minbase --unpack-tarball="$tarball" bookworm "$dir.new" "$mirror" \
    >"$dir.log" 2>&1 || {
    tail -n 20 "$dir.log"
    return 1
  }
  root_sources >"$dir.new/etc/apt/sources.list"
  # Nothing installed there starts a service, and a root thrown away after the check needs no
  # sync after every file dpkg unpacks.
  printf '#!/bin/sh\nexit 101\n' >"$dir.new/usr/sbin/policy-rc.d"
  chmod 755 "$dir.new/usr/sbin/policy-rc.d"
  echo force-unsafe-io >"$dir.new/etc/dpkg/dpkg.cfg.d/unsafe-io"
  mount_root "$dir.new" "$archives"
  in_root apt-get update -qq &&
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${root_packages[@]}" >>"$dir.log" 2>&1
  local status=$?
  unmount_tracked
  ((status == 0)) || {
    tail -n 20 "$dir.log"
    return 1
  }
  rm -f "$dir.new/etc/resolv.conf"
  mv "$dir.new" "$dir"
  echo "$stamp" >"$dir.stamp"
}
