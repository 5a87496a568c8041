#!/usr/bin/env bash
# Times a player's first start: a fresh clone of the checkout's HEAD, ./play in it, until the
# game's window is on a private Xvfb. The packages must be present already (./play would
# install what is missing, and that time is the network's). Run by hand:
# bench/first_start.sh [checkout]
set -euo pipefail
checkout=$(realpath "${1:-.}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/xvfb_session.sh"

clone=$(mktemp -d)
play_pid=
finish() {
  [ -n "$play_pid" ] && kill "$play_pid" 2>/dev/null && wait "$play_pid" 2>/dev/null
  xvfb_stop
  rm -rf "$clone"
}
trap finish EXIT
git clone -q "$checkout" "$clone/zanto3d"
xvfb_start

start=$(date +%s%N)
"$clone/zanto3d/play" >"$clone/play.log" 2>&1 &
play_pid=$!
for i in $(seq 1 3000); do
  xdotool search --onlyvisible --name '^3d-Zanto win$' >/dev/null 2>&1 && break
  kill -0 "$play_pid" 2>/dev/null || { cat "$clone/play.log"; echo "./play ended without a window"; exit 1; }
  sleep 0.1
done
end=$(date +%s%N)
xdotool search --onlyvisible --name '^3d-Zanto win$' >/dev/null 2>&1 || { echo "no window after 300 s"; exit 1; }
printf 'window after %d.%01d s; ./play printed %d lines\n' $(( (end - start) / 1000000000 )) \
  $(( (end - start) / 100000000 % 10 )) "$(wc -l < "$clone/play.log")"
