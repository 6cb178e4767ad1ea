#!/usr/bin/env bash
# Who owns what after a merge. Root merging into a folder of an ordinary user, who put a setuid
# program under SCHL2009.DAT and keeps the other files 0600 (one setgid, one sticky): every data
# file and backup is the user's afterwards with its bits, no setuid, setgid or sticky bit
# anywhere, the backup of the program runs as the user, and the user reads all of it. Private
# sources (0700 folder, 0600 files) merged into a new target, by their owner and by root: nothing
# there is more open. A file its owner write-protected (0444) is not replaced: exit 3,
# "schreibgeschützt", the target unchanged.
# Usage: owners.sh CLI GENERATOR
# shellcheck source=tests/realfault/common.sh
source "$(dirname "$0")/common.sh"
rf_init "$@"

test_user schlagmerge-test stat
# The user's own copy of the program, whose INI file and Log folder it may write.
mkdir "$work/userbin"
cp "$cli" "$work/userbin/"
chown -R "$uid:$gid" "$work/userbin"
user_cli=$work/userbin/$(basename "$cli")
# merge_as_user S1 S2 TARGET OUT: as merge, run by the user with the umask 022.
merge_as_user() {
  (umask 022 && as_user timeout 60 "$user_cli" merge "$1" "$2" "$3" --year 2009 --yes \
    >"$4.out" 2>"$4.err")
}
small_merges
put_state "$work/earlier.dir" "$work/ref-E" "$work/ref-E0"

# --- Root merges into the user's folder. --------------------------------------------------------
label="root into the user's folder"
T=$work/T
cp -a "$work/earlier.dir" "$T"
id_program=$(command -v id) || skip "id is not available"
cp "$id_program" "$T/SCHL2009.DAT"
chown -R "$uid:$gid" "$T"
chmod 0700 "$T"
chmod 4755 "$T/SCHL2009.DAT"
chmod 2600 "$T/ARB2009.DAT"
chmod 0600 "$T/FLUR2009.DAT" "${BAKS[@]/#/$T/}"
chmod 1600 "$T/Verpaech.dat"
merge "$work/Na" "$work/Nb" "$T" "$work/root"
rc=$?
echo "$label: exit $rc"
[ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/root.err")"
o="$uid:$gid"
expect_modes "$label" "$T" "ARB2009.DAT $o 600" "ARB2009.bak $o 600" "FLUR2009.DAT $o 600" \
  "FLUR2009.bak $o 600" "SCHL2009.DAT $o 755" "SCHL2009.bak $o 755" "Verpaech.dat $o 600" \
  "Verpaech.bak $o 600"
special=$(find "$T" -perm /7000)
[ -z "$special" ] || fail "$label: special bits on $special"
# The history that keeps the replaced files belongs to the folder's owner, no more open than it.
history=$(find "$T/.schlagmerge-verlauf" -maxdepth 1 -printf '%U:%G %m\n' | sort -u)
[ "$history" = "$o 700" ] || fail "$label: the history is $history, not $o 700"
cmp -s "$id_program" "$T/SCHL2009.bak" || fail "$label: SCHL2009.bak is not the old SCHL2009.DAT"
for f in "${DATA[@]}"; do
  cmp -s "$work/ref-N/$f" "$T/$f" || fail "$label: $f is not the merge"
  [ "$f" = SCHL2009.DAT ] && continue
  cmp -s "$work/ref-E/$f" "$T/$(bak_of "$f")" || fail "$label: $(bak_of "$f") is not the old $f"
done
# The user still reads everything, and the program it planted runs as the user, not as root.
for f in "${DATA[@]}" "${BAKS[@]}"; do
  as_user cat "$T/$f" >/dev/null || fail "$label: the user cannot read $f"
done
euid=$(as_user "$T/SCHL2009.bak" -u) || fail "$label: SCHL2009.bak does not run"
[ "$euid" = "$uid" ] || fail "$label: SCHL2009.bak runs with the effective user $euid"

# --- Private sources into a new target, by their owner and by root. -----------------------------
for who in user root; do
  label="private sources into a new target, merged by $who"
  P=$work/private-$who
  mkdir -p "$P/out"
  cp -a "$work/Na" "$P/Sa"
  cp -a "$work/Nb" "$P/Sb"
  chown -R "$uid:$gid" "$P"
  chmod 0755 "$P" "$P/out"
  chmod 0700 "$P/Sa" "$P/Sb"
  chmod 0600 "$P"/Sa/* "$P"/Sb/*
  if [ $who = user ]; then
    merge_as_user "$P/Sa" "$P/Sb" "$P/out/Ziel" "$work/private"
    o="$uid:$gid"
  else
    (umask 022 && merge "$P/Sa" "$P/Sb" "$P/out/Ziel" "$work/private")
    o=0:0
  fi
  rc=$?
  echo "$label: exit $rc"
  [ $rc -eq 0 ] || fail "$label: exit $rc: $(cat "$work/private.err")"
  expect_modes "$label" "$P/out" "Ziel $o 700"
  expect_modes "$label" "$P/out/Ziel" "ARB2009.DAT $o 600" "FLUR2009.DAT $o 600" \
    "SCHL2009.DAT $o 600" "Verpaech.dat $o 600"
done

# --- A write-protected file is not replaced, whoever merges. ------------------------------------
chown -R "$uid:$gid" "$work/earlier.dir"
for name in SCHL2009.DAT ARB2009.DAT Verpaech.dat SCHL2009.bak root:FLUR2009.DAT; do
  who=user
  [[ $name == root:* ]] && who=root name=${name#root:}
  label="$name write-protected, merged by $who"
  rm -rf "$T"
  cp -a "$work/earlier.dir" "$T"
  chmod 0444 "$T/$name"
  state "$T" >"$work/before.tar"
  if [ $who = user ]; then
    merge_as_user "$work/Na" "$work/Nb" "$T" "$work/protected"
  else
    merge "$work/Na" "$work/Nb" "$T" "$work/protected"
  fi
  rc=$?
  echo "$label: exit $rc"
  [ $rc -eq 3 ] || fail "$label: exit $rc, not 3: $(cat "$work/protected.err")"
  check_save_failed "$label" "$work/protected" "$work/before.tar" "$T" "schreibgeschützt"
  [ "$failed_file" = "$name" ] || fail "$label: the protocol names $failed_file"
done
finish
