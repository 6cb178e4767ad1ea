#!/usr/bin/env bash
# Makes the Debian package (scripts/package.sh) and checks it as a user would meet it: installed
# with apt into a fresh minimal Debian 12 root, then run by an ordinary user there. The command
# line tells its version and where it keeps its files, a merge of the sample data logs into the
# user's ~/.local/state, the window shows itself under Xvfb offering the folders in
# ~/Schlagdaten, and the menu entry passes desktop-file-validate.
# Needs root (debootstrap, chroot, mounts). The base root is kept in build-package/ (a debootstrap
# tarball and a pristine root with Xvfb), and so are the downloaded packages, so that later runs
# need only a copy and the package's own dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/package_root.sh
source scripts/lib/shown_window.sh
root_script_in_own_namespace check-package.sh "$@"

started=$SECONDS
cache=$PWD/build-package
mkdir -p "$cache/apt-archives"
scripts/package.sh | tee "$cache/package.log"
deb=$(tail -n 1 "$cache/package.log")
echo "package: $deb ($((SECONDS - started)) s)"
rm -rf "$cache/failed-home"
root=$cache/root
clean_up_at_exit unmount_tracked
make_pristine_root "$cache/pristine" "$cache/bookworm-minbase.tgz" "$cache/apt-archives"
echo "pristine root ready ($((SECONDS - started)) s)"
use_fresh_root "$root" "$cache/pristine" "$cache/changes"
mount_root "$root" "$cache/apt-archives"
echo "fresh root ready ($((SECONDS - started)) s)"

cp "$deb" "$root/tmp/"
in_root apt-get update -qq
echo "apt lists updated ($((SECONDS - started)) s)"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" \
  >"$cache/apt-install.log" || {
  cat "$cache/apt-install.log"
  exit 1
}
echo "installed with its dependencies ($((SECONDS - started)) s)"

user=anna
in_root useradd --create-home --shell /bin/bash "$user"
home=/home/$user
# as_user SCRIPT: runs a shell script as the user, in a login environment (no XDG variables).
as_user() { in_root runuser -l "$user" -c "$1"; }

version=$(as_user "schlagmerge-cli --version") || fail "schlagmerge-cli --version failed"
[ "$version" = "schlagmerge-cli $(dpkg-deb -f "$deb" Version)" ] || fail "version says '$version'"

help=$(as_user "schlagmerge-cli --help") || fail "schlagmerge-cli --help failed"
for line in "INI-Datei:        $home/.config/schlagmerge/schlagmerge-cli.INI" \
  "Protokolldateien: $home/.local/state/schlagmerge/Log"; do
  grep -qxF "$line" <<<"$help" || fail "--help does not say '$line'"
done

as_user "schlagmerge-sample-data ~/Schlagdaten && cd ~/Schlagdaten &&
  schlagmerge-cli merge Quelle1 Quelle2 Ziel --yes" >"$cache/merge.log" 2>&1 ||
  fail "the merge of the sample data failed: $(cat "$cache/merge.log")"
[ -s "$root$home/Schlagdaten/Ziel/SCHL2009.DAT" ] || fail "the merge wrote no field list"
grep -q "Datei einlesen" "$root$home/.local/state/schlagmerge/Log/schlagmerge-cli.log" ||
  fail "no log in ~/.local/state/schlagmerge/Log"
[ -s "$root$home/.config/schlagmerge/schlagmerge-cli.INI" ] || fail "no INI file in ~/.config"

echo "command line checked ($((SECONDS - started)) s)"

# The window on its own X server; a network namespace of its own keeps the server's abstract
# socket apart from any X server of the host.
mkdir -p "$root/tmp/.X11-unix" && chmod 1777 "$root/tmp/.X11-unix"
if ! unshare --net chroot "$root" runuser -l "$user" -c \
  "env QT_QPA_PLATFORM=xcb SCHLAGMERGE_SHOWN_WINDOW=$home/fenster.png \
     timeout 60 xvfb-run -a -s '$shown_window_screen' schlagmerge" >"$cache/window.log" 2>&1; then
  fail "the window did not show: $(cat "$cache/window.log")"
fi
check_shown_window "$root$home/fenster.png" "$home/Schlagdaten"
[ -s "$root$home/.config/schlagmerge/schlagmerge.INI" ] || fail "the window kept no INI file"

echo "window checked ($((SECONDS - started)) s)"

leftovers=$(find "$root/usr/bin" -maxdepth 1 \( -name "*.INI" -o -name Log \))
[ -z "$leftovers" ] || fail "files beside the installed programs: $leftovers"

extracted=$(mktemp -d)
dpkg-deb -x "$deb" "$extracted"
desktop-file-validate "$extracted/usr/share/applications/schlagmerge.desktop" ||
  fail "desktop-file-validate refused the menu entry"
for size in 16 22 24 32 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x$size/apps/schlagmerge.png" ] ||
    fail "no ${size}x$size icon"
done
rm -rf "$extracted"

if ((failures > 0)); then
  rm -rf "$cache/failed-home"
  cp -a "$root$home" "$cache/failed-home"
  echo "$failures check(s) failed; the user's home is kept in $cache/failed-home"
fi
unmount_tracked
remove_root "$root"
remove_root "$cache/changes"
((failures == 0)) || exit 1
echo "package checked in $((SECONDS - started)) s"
