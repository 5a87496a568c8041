#!/usr/bin/env bash
# Builds the .deb from the build tree and checks what it holds and what it depends on.
set -euo pipefail
build=$1
app_id=de.zanto3d.Zanto3D
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
failed=0
expect() {
  if grep -qxF "$1" <<<"$listing"; then echo "ok   $1"; else echo "MISSING $1"; failed=1; fi
}
expect ./usr/bin/zanto3d
expect ./usr/share/applications/$app_id.desktop
expect ./usr/share/metainfo/$app_id.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
  expect ./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
done
expect ./usr/share/icons/hicolor/scalable/apps/$app_id.svg

# Nothing of the build or the tests rides along.
if grep -E 'tst_|render_pit|make_icons|bench' <<<"$listing"; then echo "unexpected files"; failed=1; fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 fonts-liberation; do
  grep -q "$dep" <<<"$depends" || { echo "Depends lacks $dep"; failed=1; }
done

# Each PNG is as large as its folder says.
extract=$out/root
dpkg-deb -x "$deb" "$extract"
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$extract/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
  [ "$got" = "${size}x${size}" ] || { echo "icon ${size}: $got"; failed=1; }
done
exit $failed
