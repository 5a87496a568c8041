#!/usr/bin/env bash
# Checks what the .deb holds and what it depends on, and that the README tells how to remove it.
# Usage: package_contents.sh <folder of the .deb> <source folder>
set -euo pipefail
deb=$(ls "$1"/*.deb)
source=$2
app_id=invalid.zanto3d.Zanto3D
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
# Depends: what the program cannot start without, the libraries it links. Recommends: what
# it runs without, with a fallback (other faces, English Qt texts, XWayland).
recommends=$(field Recommends)
echo "Recommends: $recommends"
# True when the field names the package, with or without a version.
has() { tr ',' '\n' <<<"$1" | sed 's/^ *//; s/ .*//' | grep -qxF "$2"; }
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libxcb1 libstdc++6; do
  has "$depends" "$dep" || { echo "Depends lacks $dep"; failed=1; }
done
for rec in fonts-liberation qt6-translations-l10n qt6-wayland; do
  has "$recommends" "$rec" || { echo "Recommends lacks $rec"; failed=1; }
  ! has "$depends" "$rec" || { echo "Depends holds $rec"; failed=1; }
done
# A summary line and an extended description of more than one paragraph.
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 6 ] || { echo "description too short: $description"; failed=1; }
grep -qx ' \.' <<<"$description" || { echo "description has one paragraph only"; failed=1; }
# In English, as Debian's descriptions are; the German texts are elsewhere.
german=$(grep -owiE 'ein|eine|und|der|die|das|mit|von|oder|ist|sind|[a-z]*[äöüß][a-z]*' <<<"$description" | sort -u | tr '\n' ' ' || true)
[ -z "$german" ] || { echo "description has German words: $german"; failed=1; }
grep -qwi the <<<"$description" || { echo "description is not English: $description"; failed=1; }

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
# (Read whole first: grep -q ending early would leave its writer to a broken pipe.)
sections=$(readelf -SW "$program")
if grep -q '\.debug_' <<<"$sections"; then echo "program has debug sections"; failed=1; fi
if grep -q ' \.comment ' <<<"$sections"; then echo "program keeps the compilers' .comment"; failed=1; fi
# It knows the folder it is installed in, so its settings go to the user's folder.
# Qt keeps the literal as UTF-16.
grep -qxF /usr/games <<<"$(strings -el "$program")" || { echo "program does not know /usr/games"; failed=1; }

# The newest changelog entry is this package's version.
version=$(field Version)
top=$(zcat "$extract/usr/share/doc/zanto3d/changelog.Debian.gz" | head -n1)
[[ "$top" == "zanto3d ($version) "* ]] || { echo "changelog starts with '$top', package is $version"; failed=1; }
# Both manual pages say what the game is under their NAME heading.
zcat "$extract/usr/share/man/man6/zanto3d.6.gz" | grep -q '^\.SH NAME' || { echo "English page lacks NAME"; failed=1; }
zcat "$extract/usr/share/man/de/man6/zanto3d.6.gz" | grep -q '^\.SH BEZEICHNUNG' || { echo "German page lacks BEZEICHNUNG"; failed=1; }
# Both pages give the program's own usage line as their synopsis, each option its help lists
# an entry of its own, and the key that ends the program, in the page's language.
help=$("$program" --help)
usage=$(sed -n '1s/^Aufruf: //p' <<<"$help")
mapfile -t options < <(grep -oE '^  --[a-z]+' <<<"$help" | sed 's/^ *//')
[ ${#options[@]} -ge 2 ] || { echo "the help lists no options: $help"; failed=1; }
for entry in "man6|English|Ctrl+Q" "de/man6|German|Strg+Q"; do
  IFS='|' read -r folder language quit <<<"$entry"
  page=$(MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$extract/usr/share/man/$folder/zanto3d.6.gz" 2>/dev/null)
  grep -qxF "       $usage" <<<"$page" || { echo "$language page's synopsis is not '$usage'"; failed=1; }
  for option in "${options[@]}"; do
    grep -qE "^ {7}$option( |\$)" <<<"$page" || { echo "$language page lacks $option"; failed=1; }
  done
  grep -qE "^ {7}${quit/+/\\+}( |\$)" <<<"$page" || { echo "$language page lacks $quit"; failed=1; }
done

# The menu entry: English where no language is asked for, German as [de], so that a search in
# either language finds the game ("block" in English).
entry=$extract/usr/share/applications/$app_id.desktop
value() { sed -n "s/^$1=//p" "$entry"; }
for key in GenericName Comment Keywords; do
  en=$(value "$key")
  de=$(value "$key\\[de\\]")
  { [ -n "$en" ] && [ -n "$de" ]; } || { echo "desktop entry: $key='$en', $key[de]='$de'"; failed=1; continue; }
  [ "$en" != "$de" ] || { echo "desktop entry: $key is its German text again: $en"; failed=1; }
done
grep -qi block <<<"$(value GenericName) $(value Comment) $(value Keywords)" ||
  { echo "desktop entry: no English text says block"; failed=1; }
[ -n "$(value StartupWMClass)" ] || { echo "desktop entry: no StartupWMClass"; failed=1; }

# The metainfo likewise: every text once without a language and once as German, and what a
# software centre shows beside it: the language the game speaks, the input it takes.
metainfo=$extract/usr/share/metainfo/$app_id.metainfo.xml
# An empty result is an answer too, not a failure.
xpath() { xmllint --xpath "$1" "$metainfo" 2>/dev/null || true; }
for text in summary description/p developer/name developer_name release/description/p; do
  plain=$(xpath "count(//$text[not(@xml:lang)])")
  german=$(xpath "count(//$text[@xml:lang='de'])")
  others=$(xpath "count(//$text[@xml:lang and @xml:lang!='de'])")
  { [ "$plain" -ge 1 ] && [ "$plain" = "$german" ] && [ "$others" = 0 ]; } ||
    { echo "metainfo $text: $plain untranslated, $german German, $others other"; failed=1; continue; }
  [ "$(xpath "string(//$text[not(@xml:lang)])")" != "$(xpath "string(//$text[@xml:lang='de'])")" ] ||
    { echo "metainfo $text: the untranslated text is the German one"; failed=1; }
done
grep -qi block <<<"$(xpath 'string(//summary[not(@xml:lang)])') $(xpath 'string(//description/p[not(@xml:lang)])')" ||
  { echo "metainfo: no English text says block"; failed=1; }
languages=$(xpath '//languages/lang/text()')
[ "$languages" = de ] || { echo "metainfo languages: '$languages'"; failed=1; }
controls=$(xpath '//supports/control/text()' | sort | tr '\n' ' ')
[ "$controls" = "keyboard pointing " ] || { echo "metainfo supports: '$controls'"; failed=1; }
# No web address: the game has no web site, so a home page or a screenshot on one would be
# invented (the copyright format's own address aside).
addresses=$(xpath "//*[contains(text(), '://')]")
[ -z "$addresses" ] || { echo "metainfo names web addresses: $addresses"; failed=1; }
if grep -v '^Format: ' "$extract/usr/share/doc/zanto3d/copyright" | grep -F '://'; then
  echo "copyright names a web address"; failed=1
fi

# The README says how to remove the package, under its real name.
package=$(field Package)
grep -qF "sudo apt remove $package" "$source/README.md" || { echo "README lacks 'sudo apt remove $package'"; failed=1; }
exit $failed
