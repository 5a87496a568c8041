#!/usr/bin/env bash
# Plays one whole game through the real program in a real X server with real input events:
# the panel dragged to the right, F2, Enter until the name prompt appears, a typed name,
# Enter; then the window is closed from the menu, and the settings file must hold the
# result and the panel's new side.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

e2e_workspace
fail_details() { [ -f "$work/zanto3d.ini" ] && od -c "$work/zanto3d.ini" | head -40; }

# The level rises at a landing in a new five-minute mark of the clock; keep the short game
# clear of one so that it ends at level 2.
into_mark=$(( $(date +%s) % 300 ))
[ "$into_mark" -lt 240 ] || sleep $(( 302 - into_mark ))

cp "$program" "$work/zanto3d"
xvfb_start
start_program
# The control panel is dragged by a group's bare surface (left of the down arrow) onto the
# right third of the pit, where it docks on the right.
drag_in_window "$win" 8 100 500 240
play_until_prompt "$win" || fail "no name prompt during the game"
answer_prompt "$win" "Erika Muster" odiaeresis || fail "name prompt did not close"
close_from_menu "$win" || fail "program did not end cleanly after Beenden"

ini="$work/zanto3d.ini"
[ -f "$ini" ] || fail "no settings file beside the program"
# Every line ends in CR LF: no LF without a CR before it, and the file ends in CR LF.
crlf_lines=$(LC_ALL=C grep -c $'\r$' "$ini" || true)
all_lines=$(LC_ALL=C wc -l < "$ini")
[ "$crlf_lines" -eq "$all_lines" ] || fail "not every line ends in CR LF ($crlf_lines of $all_lines)"
[ "$(tail -c 2 "$ini" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "file does not end in CR LF"

text=$(tr -d '\r' < "$ini")
expect() { grep -qx -- "$1" <<<"$text" || fail "missing line: $1"; }
expect 'P1Align=4'
expect 'FieldCount=5'
expect 'Deep=10'
expect 'Speed=1000'
expect 'slLevel1=2'
grep -qxE 'slScore1=[0-9]+' <<<"$text" || fail "no rank-1 score"
grep -qxE 'slTime1=[0-9]{2}:[0-9]{2}:[0-9]{2}' <<<"$text" || fail "slTime1 is not hh:mm:ss"
# The name is stored in Windows-1252: the o-umlaut is the single byte 0xF6.
LC_ALL=C grep -q $'^slName1=Erika Muster\xf6\r$' "$ini" || fail "rank-1 name is not the typed one"
# The four settings keep the order in which the save appends them.
[ "$(grep -E '^(P1Align|FieldCount|Deep|Speed)=' <<<"$text" | cut -d= -f1 | tr '\n' ' ')" \
  = "P1Align FieldCount Deep Speed " ] || fail "settings lines are not in order"
echo "1 passed, 0 failed"
