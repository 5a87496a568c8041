#!/usr/bin/env bash
# A signal from outside closes the window the normal way: the settings file is written, a
# running game is abandoned without an entry, and nothing is left waiting beside the file.
# Run once per signal name.
set -euo pipefail
program=$1
signal=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

e2e_workspace
cp "$program" "$work/zanto3d"
# A setting the program must carry through, so the file is known to be written, not kept.
printf 'Deep=12\r\n' > "$work/zanto3d.ini"
xvfb_start
start_program
xdotool windowfocus --sync "$win"
xdotool key --window "$win" F2
sleep 0.5
kill -"$signal" "$app_pid"
for i in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "program did not end after SIG$signal"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "program exited with status $status"

text=$(tr -d '\r' < "$work/zanto3d.ini")
for line in P1Align=3 FieldCount=5 Deep=12 Speed=1000; do
  grep -qx "$line" <<<"$text" || fail "missing line: $line"
done
grep -q '^slName' <<<"$text" && fail "an abandoned game made an entry"
left=$(ls -A "$work" | grep '^\.zanto3d\.ini\.' || true)
[ -z "$left" ] || fail "left beside the file: $(tr '\n' ' ' <<<"$left")"
echo "SIG$signal: settings written, no entry"
