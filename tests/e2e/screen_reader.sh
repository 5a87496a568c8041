#!/usr/bin/env bash
# What a screen reader gets from the real program, read over AT-SPI as Orca reads it: the
# window at start, the name prompt after a game, the list with the new entry, and Left in it
# as far as the rank column. The checks themselves are in screen_reader.py; this sets up the
# buses and plays the game.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

e2e_workspace
source "$here/reader_buses.sh"
# The buses are the test's own and go with it; the checks ask their registry for the program.
reader_cleanup() {
  e2e_cleanup
  reader_buses_stop
}
trap reader_cleanup EXIT

cp "$program" "$work/zanto3d"
xvfb_start
reader_buses_start

# Qt serves AT-SPI only when asked; a desktop asks through its settings, the test directly.
QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_program

# Debian's own Python, where python3-pyatspi lives. Every moment is looked at, so one run
# shows all that is wrong.
wrong=()
check() { /usr/bin/python3 "$here/screen_reader.py" "$@" || wrong+=("$1"); }
check window
play_until_prompt "$win" || fail "no name prompt during the game"
check prompt
answer_prompt "$win" "Erika" || fail "name prompt did not close"
check list Erika
xdotool windowfocus --sync "$win"
check rank
close_from_menu "$win" || fail "program did not end cleanly after Beenden"
[ ${#wrong[@]} -eq 0 ] || fail "what a screen reader reads is wrong at: ${wrong[*]}"
echo "1 passed, 0 failed"
