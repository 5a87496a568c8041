#!/usr/bin/env bash
# What a screen reader gets from the real program, read over AT-SPI as Orca reads it: the
# window at start, the name prompt after a game, and the list with the new entry. The checks
# themselves are in screen_reader.py; this sets up the buses and plays the game.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

e2e_workspace
# The buses are the test's own and go with it: a session bus, and on it the accessibility
# bus that the launcher starts, whose registry the checks ask for the program.
bus_pid=
launcher_pid=
reader_cleanup() {
  e2e_cleanup
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  return 0
}
trap reader_cleanup EXIT

cp "$program" "$work/zanto3d"
xvfb_start
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus-address" 4>"$work/bus-pid"
bus_pid=$(cat "$work/bus-pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher_pid=$!
# The program asks the session bus for the accessibility bus once, at its start: it starts
# only when the launcher answers with that bus's address. A loaded machine may take seconds.
bus_up=
for _ in $(seq 1 600); do
  address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null \
    | sed -n 's/^ *string "\(.*\)"$/\1/p')
  [ -n "$address" ] && { bus_up=1; break; }
  sleep 0.05
done
[ -n "$bus_up" ] || fail "the accessibility bus did not come up"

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
close_from_menu "$win" || fail "program did not end cleanly after Beenden"
[ ${#wrong[@]} -eq 0 ] || fail "what a screen reader reads is wrong at: ${wrong[*]}"
echo "1 passed, 0 failed"
