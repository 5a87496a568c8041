#!/usr/bin/env bash
# Without a window manager nobody hands the keyboard focus back when a dialog closes: the
# window must take it itself. After the dialog, with no click in between and the pointer
# away from every window, F2 must start a game, F3 pause it and an arrow move its piece.
# With "wm" after the case the same runs under a window manager, whose own handing back the
# window's must not upset.
#   about-menu: the about box from the menu, closed with Enter;
#   prompt:     the name prompt after a game, answered with Enter (the list is shown then);
#   first-show: no dialog and nothing given the window the focus: it takes it when it is first
#               shown.
set -euo pipefail
program=$1
case_name=$2
manager=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

e2e_workspace
fail_context="$case_name${manager:+, $manager}"

cp "$program" "$work/zanto3d"
xvfb_start
[ "$manager" = wm ] && { wm_start || fail "no window manager"; }
start_program
[ "$case_name" = first-show ] || xdotool windowfocus --sync "$win"

open_about() {
  xdotool key "$@"
  wait_for_window '^Info$' >/dev/null || fail "the about box did not open"
  xdotool key Return
  for i in $(seq 1 100); do [ "$(visible_count)" -eq 1 ] && return 0; sleep 0.05; done
  fail "the about box did not close"
}

case $case_name in
  about-menu) open_about alt+s i ;;
  first-show) ;;
  prompt)
    play_until_prompt "$win" || fail "no name prompt during the game"
    answer_prompt "$win" "Erika" || fail "name prompt did not close"
    ;;
  *) fail "unknown case" ;;
esac

# Keys go where the X server's focus is; with it on the root window they would reach
# whatever lies under the pointer.
xdotool mousemove 1010 750
sleep 0.3
# Whether the window's picture leaves the given one within ten seconds: on a loaded machine
# the key and the redraw may take a while.
changes_from() {
  local i
  for i in $(seq 1 200); do
    [ "$(window_shot "$win")" != "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
before=$(window_shot "$win")
xdotool key F2
changes_from "$before" || fail "F2 did not start a game"
xdotool key F3
sleep 0.3
paused=$(window_shot "$win")
sleep 1.3
[ "$(window_shot "$win")" = "$paused" ] || fail "F3 did not pause the game"
# A piece at the left wall cannot go left; then it can go right.
xdotool key Left
if ! changes_from "$paused"; then
  xdotool key Right
  changes_from "$paused" || fail "the arrows did not move the piece"
fi
echo "$case_name${manager:+ ($manager)}: F2, F3 and the arrows reach the game"
