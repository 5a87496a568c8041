#!/usr/bin/env bash
# The package is reproducible: a second build of the same source, copied to another folder and
# built in another work folder, gives the same .deb byte for byte as the first, and every time
# the package records is the newest changelog entry's.
# Usage: package_reproducible.sh <source folder> <work folder of the first build_package.sh run>
set -euo pipefail
source=$(realpath "$1")
first=$(ls "$(realpath "$2")"/deb/*.deb)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/preamble.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Another depth and other names than the first build's folders, so that a path left anywhere
# in the program (debug information and with it the build ID, the moc files' includes) shows.
copy=$out/elsewhere/zanto-copy
mkdir -p "$copy"
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
bash "$here/build_package.sh" "$copy" "$out/second-work" >/dev/null
second=$(ls "$out"/second-work/deb/*.deb)

# Where the two differ: diffoscope says it best, where it is installed; else the members of
# the archive, the listings with their times and each extracted file that differs.
fail_details() {
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$first" "$second" | head -n 200
    return
  fi
  local side
  for side in a b; do
    mkdir -p "$out/$side/ar" "$out/$side/root"
  done
  (cd "$out/a/ar" && ar x "$first")
  (cd "$out/b/ar" && ar x "$second")
  for member in "$out"/a/ar/*; do
    cmp "$member" "$out/b/ar/$(basename "$member")" || true
  done
  diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") || true
  dpkg-deb -R "$first" "$out/a/root"
  dpkg-deb -R "$second" "$out/b/root"
  diff -r "$out/a/root" "$out/b/root" || true
  # A path of either build left in the program shows first in its build ID.
  readelf -n "$out/a/root/usr/games/zanto3d" "$out/b/root/usr/games/zanto3d" | grep -E '^File|Build ID' || true
}

cmp "$first" "$second" || fail "two builds in different folders give different packages"

# Each time the package holds is the changelog's: the archive's members, the files and folders
# in it and the control files. (Two builds would also agree on a fixed time from elsewhere.)
epoch=$(dpkg-parsechangelog -l "$source/data/debian/changelog" -STimestamp)
expected=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
unset -f fail_details
times_of() { awk '{print $4 " " $5}' | sort -u; }
mkdir -p "$out/members"
# (o: the members keep the times the archive gives them.)
(cd "$out/members" && ar xo "$first")
member_times=$(cd "$out/members" && stat -c %Y -- * | sort -u)
[ "$member_times" = "$epoch" ] || fail "the archive's members are not of the changelog's time $epoch: $member_times"
listing_times=$(TZ=UTC tar -tv --full-time -f <(dpkg-deb --fsys-tarfile "$first") | times_of)
[ "$listing_times" = "$expected" ] || fail "the files' times are not the changelog's $expected: $listing_times"
control_times=$(TZ=UTC tar -tv --full-time -f <(dpkg-deb --ctrl-tarfile "$first") | times_of)
[ "$control_times" = "$expected" ] || fail "the control files' times are not the changelog's $expected: $control_times"
echo "the same package from $source and $copy, every time $expected"
