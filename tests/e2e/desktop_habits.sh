#!/usr/bin/env bash
# What a desktop user expects of a game window, with the real program and real input events.
#   minimise: under a window manager, minimising a running game pauses it as F3 does; the
#             game is still paused when the window comes back, F3 resumes it, and minimising
#             a paused game leaves it paused.
#   ctrl-q:   Ctrl+Q during a game closes the window the normal way: the settings file is
#             written, the running game makes no entry, the status is 0.
set -euo pipefail
program=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

e2e_workspace
fail_context=$case_name

cp "$program" "$work/zanto3d"
# A setting the program must carry through, so the file is known to be written, not kept.
printf 'Deep=12\r\n' > "$work/zanto3d.ini"
xvfb_start
[ "$case_name" = minimise ] && { wm_start || fail "no window manager"; }
start_program
xdotool windowfocus --sync "$win"
xdotool key --window "$win" F2
sleep 0.5

# Whether the game's clock runs: the falling piece is redrawn at every tick (one a second),
# so the picture changes within the seconds given; a loaded machine may need more than one.
clock_runs() {
  local seconds=$1 first deadline
  first=$(window_shot "$win")
  deadline=$(( $(date +%s%N) + seconds * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    sleep 0.2
    [ "$(window_shot "$win")" != "$first" ] && return 0
  done
  return 1
}

minimise_and_restore() {
  xdotool windowminimize --sync "$win"
  # Long enough for several ticks, had the game gone on.
  sleep 2.5
  # Brought back as from the task bar; the window manager gives it the focus.
  xdotool windowactivate "$win" 2>/dev/null || true
  local i
  for i in $(seq 1 100); do
    xwininfo -id "$win" | grep -q 'IsViewable' && [ "$(xdotool getwindowfocus)" = "$win" ] && break
    sleep 0.05
  done
  xwininfo -id "$win" | grep -q 'IsViewable' || fail "the window did not come back"
  sleep 0.3
}

case $case_name in
  minimise)
    clock_runs 20 || fail "the new game's clock does not run"
    minimise_and_restore
    clock_runs 3 && fail "the game went on after minimising"
    # The pause is the game's own: F3 ends it, and does not start one.
    xdotool key F3
    clock_runs 20 || fail "F3 did not resume the game paused by minimising"
    xdotool key F3
    minimise_and_restore
    clock_runs 3 && fail "minimising a paused game resumed it"
    echo "minimising pauses; restoring keeps the pause until F3"
    ;;
  ctrl-q)
    xdotool key --clearmodifiers ctrl+q
    for i in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$app_pid" 2>/dev/null && fail "program did not end after Ctrl+Q"
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "program exited with status $status"
    text=$(tr -d '\r' < "$work/zanto3d.ini")
    for line in P1Align=3 FieldCount=5 Deep=12 Speed=1000; do
      grep -qx "$line" <<<"$text" || fail "missing line: $line"
    done
    grep -q '^slName' <<<"$text" && fail "an abandoned game made an entry"
    echo "Ctrl+Q: settings written, no entry"
    ;;
  *) fail "unknown case" ;;
esac
