#!/usr/bin/env bash
# The packaged program's window names the class its menu entry promises, so a desktop ties a
# window started from a terminal to its launcher.
# Usage: package_window_class.sh <folder of the .deb>
set -euo pipefail
deb=$(ls "$1"/*.deb)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/xvfb_session.sh"

e2e_workspace
dpkg-deb -x "$deb" "$work/root"
promised=$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/invalid.zanto3d.Zanto3D.desktop")
[ -n "$promised" ] || fail "the menu entry names no window class"

xvfb_start
# Under another file name too: the class must not follow it.
for name in zanto3d spiel; do
  cp "$work/root/usr/games/zanto3d" "$work/$name"
  "$work/$name" &
  app_pid=$!
  win=$(wait_for_window '^3d-Zanto win$') || fail "no window as $name"
  # WM_CLASS(STRING) = "instance", "class"
  class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
  echo "$name: class '$class', the menu entry promises '$promised'"
  [ "$class" = "$promised" ] || fail "window class differs"
  kill "$app_pid"
  wait "$app_pid" || true
  app_pid=
done
