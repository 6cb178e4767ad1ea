#!/usr/bin/env bash
# Where schlagmerge-cli keeps its INI file and log when an ordinary user runs it: from a folder
# the user may not write into (as when installed), with the XDG variables unset and set, and from
# a folder of the user's own. The kernel decides what the user may write; root cannot be asked
# that, so the script becomes the user "nobody". Needs root; skips otherwise.
# Usage: places_as_user.sh CLI GENERATOR
set -uo pipefail
# shellcheck source=scripts/lib/common.sh
source "$(dirname "$0")/../../scripts/lib/common.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root to run as another user"
command -v setpriv >/dev/null || skip "setpriv is not available"
uid=$(id -u nobody 2>/dev/null) || skip "there is no user nobody"
gid=$(id -g nobody)

work=$(mktemp -d /tmp/places.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/bin" "$work/home"
cp "$1" "$2" "$work/bin/"
chown "$uid:$gid" "$work/home"
home=$work/home

# as_user VAR=VALUE... -- COMMAND...: runs COMMAND as nobody in an environment of only HOME, PATH
# and the given variables.
as_user() {
  local vars=()
  while [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  shift
  (cd "$home" && setpriv --reuid="$uid" --regid="$gid" --clear-groups -- \
    env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "${vars[@]}" "$@")
}

for source in 1 2; do
  as_user -- "$work/bin/$(basename "$2")" "$home/Quelle$source" --year 2009 --seed "$source" \
    --first-number $((source * 1000)) --fields 5 --work 5 --parts 5 --leases 2 >/dev/null ||
    fail "no data in Quelle$source"
done
mkdir "$home/own" && cp "$1" "$home/own/" && chown -R "$uid:$gid" "$home/own"

# case: name | variables (space-separated) | program | expected INI file | expected log folder
cases=(
  "installed, XDG unset||$work/bin|$home/.config/schlagmerge|$home/.local/state/schlagmerge/Log"
  "installed, XDG set|XDG_CONFIG_HOME=$home/cfg XDG_STATE_HOME=$home/st|$work/bin|$home/cfg/schlagmerge|$home/st/schlagmerge/Log"
  "installed, XDG relative|XDG_CONFIG_HOME=cfg XDG_STATE_HOME=st|$work/bin|$home/.config/schlagmerge|$home/.local/state/schlagmerge/Log"
  "own folder, XDG set|XDG_CONFIG_HOME=$home/cfg2 XDG_STATE_HOME=$home/st2|$home/own|$home/own|$home/own/Log"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name vars folder ini log <<<"$c"
  read -r -a vars <<<"$vars"
  cli=$folder/schlagmerge-cli
  rm -rf "$home/Ziel" && as_user -- mkdir "$home/Ziel"
  help=$(as_user "${vars[@]}" -- "$cli" --help) || fail "$name: --help failed"
  for line in "INI-Datei:        $ini/schlagmerge-cli.INI" "Protokolldateien: $log"; do
    grep -qxF "$line" <<<"$help" || fail "$name: --help does not say '$line'"
  done
  if as_user "${vars[@]}" -- "$cli" merge Quelle1 Quelle2 Ziel --year 2009 --yes >"$work/out" 2>&1; then
    [ -s "$ini/schlagmerge-cli.INI" ] || fail "$name: no INI file in $ini"
    grep -q "Datei einlesen" "$log/schlagmerge-cli.log" 2>/dev/null || fail "$name: no log in $log"
  else
    fail "$name: the merge failed: $(cat "$work/out")"
  fi
  echo "$name: checked"
done
leftovers=$(find "$work/bin" -mindepth 1 ! -name schlagmerge-cli ! -name "$(basename "$2")")
[ -z "$leftovers" ] || fail "files beside the installed program: $leftovers"
[ ! -e "$home/cfg2" ] && [ ! -e "$home/st2" ] || fail "a program in its own folder used XDG folders"

((failures == 0)) || exit 1
echo "all checks passed"
