#!/usr/bin/env bash
# A data folder shared by its access list, as an adviser's folder is shared with a farmer: the
# owner anna and ben, whom the folder's list lets write (`setfacl -m u:ben:rwx`, once with a
# default list for new files as well). Each merges in turn, each restores what the other saved,
# and after ben's merge anna still writes her data files.
# Usage: acl_folder.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"
for tool in setpriv useradd userdel setfacl getfacl; do
  command -v "$tool" >/dev/null || skip "$tool is not available"
done
setfacl -m u:0:r "$work" 2>/dev/null || skip "no access lists on $work's file system"
setfacl -b "$work"

users=(schlagmerge-acla schlagmerge-aclb)
made_users=()
more_cleanup() {
  local u
  for u in "${made_users[@]}"; do userdel "$u" 2>/dev/null; done
}
for u in "${users[@]}"; do
  if ! id -u "$u" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$u" || skip "cannot create $u"
    made_users+=("$u")
  fi
  mkdir "$work/bin-$u"
  cp "$cli" "$work/bin-$u/"
  chown -R "$u" "$work/bin-$u"
done
anna=${users[0]} ben=${users[1]}

small_merges
# run USER OUT COMMAND ARGS...: the user runs the program; output in OUT.out and OUT.err.
run() {
  local u=$1 out=$2
  shift 2
  (umask 022 && setpriv --reuid="$u" --regid="$u" --init-groups -- \
    timeout 60 "$work/bin-$u/$(basename "$cli")" "$@" >"$out.out" 2>"$out.err")
}
for kind in access default; do
  Z=$work/Z-$kind
  mkdir "$Z"
  chown "$anna" "$Z"
  chmod 755 "$Z"
  setfacl -m "u:$ben:rwx" "$Z"
  [ $kind = default ] && setfacl -d -m "u:$ben:rwx" "$Z"
  run "$anna" "$Z.a1" merge "$work/Ea" "$work/Eb" "$Z" --year 2009 --yes ||
    die "$kind: anna's merge: $(cat "$Z.a1.err")"
  run "$ben" "$Z.b1" merge "$work/Na" "$work/Nb" "$Z" --year 2009 --yes ||
    fail "$kind: ben's merge after anna's: exit $?: $(cat "$Z.b1.err")"
  for f in "${DATA[@]}"; do
    setpriv --reuid="$anna" --regid="$anna" --init-groups -- test -w "$Z/$f" ||
      fail "$kind: after ben's merge anna cannot write $f: $(getfacl -cp "$Z/$f" 2>&1 | tr '\n' ' ')"
  done
  run "$anna" "$Z.a2" restore "$Z" --yes || fail "$kind: anna's restore of ben's merge: $(cat "$Z.a2.err")"
  for f in "${DATA[@]}"; do
    cmp -s "$Z/$f" "$work/ref-E/$f" || fail "$kind: anna's restore did not bring back $f"
  done
  for f in "${BAKS[@]}"; do [ ! -e "$Z/$f" ] || fail "$kind: anna's restore left $f"; done
  run "$ben" "$Z.b2" restore "$Z" --yes || fail "$kind: ben's undo of anna's restore: $(cat "$Z.b2.err")"
  run "$anna" "$Z.a3" verlauf "$Z" || fail "$kind: anna's verlauf: $(cat "$Z.a3.err")"
  run "$anna" "$Z.a4" merge "$work/E0a" "$work/E0b" "$Z" --year 2009 --yes ||
    fail "$kind: anna's merge after ben's: exit $?: $(cat "$Z.a4.err")"
done

finish
