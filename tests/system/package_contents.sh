#!/usr/bin/env bash
# Checks what the .deb holds and what it depends on. Usage: package_contents.sh <folder of the .deb>
set -euo pipefail
deb=$(ls "$1"/*.deb)
app_id=de.zanto3d.Zanto3D
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
failed=0
expect() {
  if grep -qxF "$1" <<<"$listing"; then echo "ok   $1"; else echo "MISSING $1"; failed=1; fi
}
# A game's program lies in /usr/games, as Debian wants it.
expect ./usr/games/zanto3d
expect ./usr/share/applications/$app_id.desktop
expect ./usr/share/metainfo/$app_id.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
  expect ./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
done
expect ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
expect ./usr/share/doc/zanto3d/copyright
expect ./usr/share/doc/zanto3d/changelog.Debian.gz
expect ./usr/share/man/man6/zanto3d.6.gz
expect ./usr/share/man/de/man6/zanto3d.6.gz
expect ./usr/share/lintian/overrides/zanto3d

# Nothing of the build or the tests rides along.
if grep -E 'tst_|render_pit|make_icons|bench' <<<"$listing"; then echo "unexpected files"; failed=1; fi

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 fonts-liberation qt6-translations-l10n; do
  grep -q "$dep" <<<"$depends" || { echo "Depends lacks $dep"; failed=1; }
done
[ "$(field Recommends)" = qt6-wayland ] || { echo "Recommends: $(field Recommends)"; failed=1; }
# A summary line and an extended description of more than one paragraph.
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 6 ] || { echo "description too short: $description"; failed=1; }
grep -qx ' \.' <<<"$description" || { echo "description has one paragraph only"; failed=1; }

extract=$out/root
dpkg-deb -x "$deb" "$extract"
# Each PNG is as large as its folder says.
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$extract/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
  [ "$got" = "${size}x${size}" ] || { echo "icon ${size}: $got"; failed=1; }
done

# The program is stripped and carries no debug information.
program=$extract/usr/games/zanto3d
kind=$(file -b "$program")
echo "program: $kind"
grep -q ', stripped' <<<"$kind" || { echo "program not stripped"; failed=1; }
if readelf -S "$program" | grep -q '\.debug_'; then echo "program has debug sections"; failed=1; fi
# It knows the folder it is installed in, so its settings go to the user's folder.
# Qt keeps the literal as UTF-16.
strings -el "$program" | grep -qxF /usr/games || { echo "program does not know /usr/games"; failed=1; }

# The newest changelog entry is this package's version.
version=$(field Version)
top=$(zcat "$extract/usr/share/doc/zanto3d/changelog.Debian.gz" | head -n1)
[[ "$top" == "zanto3d ($version) "* ]] || { echo "changelog starts with '$top', package is $version"; failed=1; }
# Both manual pages say what the game is under their NAME heading.
zcat "$extract/usr/share/man/man6/zanto3d.6.gz" | grep -q '^\.SH NAME' || { echo "English page lacks NAME"; failed=1; }
zcat "$extract/usr/share/man/de/man6/zanto3d.6.gz" | grep -q '^\.SH BEZEICHNUNG' || { echo "German page lacks BEZEICHNUNG"; failed=1; }
exit $failed
