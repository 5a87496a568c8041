#!/usr/bin/env bash
# A result is on the disk from the moment the name prompt is answered. A game is played to its
# end, the name typed in, the list shows the new row; a second later the program comes to an
# end no close can follow. The next start must show the result (a record beside the file), and
# the next close takes it into the file once. Cases:
#   kill     the program is killed (SIGKILL)
#   display  the X server is killed: the program loses its display and ends by itself
# Usage: kept_at_entry.sh <zanto3d> <save_driver> <case>
set -euo pipefail
program=$1
driver=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"
source "$here/kept.sh"

e2e_workspace
game_folder
name="Bewahrt beim Eintrag"
play_and_enter "$name"
sleep 1

case $case_name in
  kill) kill -KILL "$app_pid" ;;
  display) kill -KILL "$XVFB_PID" ;;
  *) fail "unknown case" ;;
esac
for _ in $(seq 1 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "the program still runs 10 s later"
wait "$app_pid" 2>/dev/null || true
app_pid=
if [ "$case_name" = display ]; then
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
fi

expect_kept_as_record "$name"
expect_folded_by_next_start "$name" "$kept_score"
echo "$case_name: the result entered a second before was kept and folded once"
