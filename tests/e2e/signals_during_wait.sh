#!/usr/bin/env bash
# The real program, its game played and its name entered, closes while another program holds
# the lock of the fold and never lets go, so the close waits for it. One row per case:
#
#   case        the close by      signals during the wait   ends with
#   term        SIGTERM           -                         0, once the wait gives up
#   term-twice  SIGTERM           SIGTERM                   143 at once
#   menu-term   Ctrl+Q            SIGTERM                   0, once the wait gives up
#   menu-twice  Ctrl+Q            SIGTERM, SIGTERM          143 at once
#
# In every case the program ends within 10 s, the result waits beside the file as a record,
# which a start shows, and once the lock is free the next close takes it into the file once.
# A close that gives up says on stderr that the records wait.
# Usage: signals_during_wait.sh <zanto3d> <save_driver> <case>
set -euo pipefail
program=$1
driver=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"
source "$here/kept.sh"

case $case_name in
  term)       close_by=signal during=0 expected=0 ;;
  term-twice) close_by=signal during=1 expected=143 ;;
  menu-term)  close_by=menu   during=1 expected=0 ;;
  menu-twice) close_by=menu   during=2 expected=143 ;;
  *) echo "unknown case $case_name" >&2; exit 1 ;;
esac

e2e_workspace
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; e2e_cleanup' EXIT
game_folder
name="Wartende"
play_and_enter "$name"

"$driver" "$ini" hold 60 > "$work/holder" &
holder=$!
for _ in $(seq 100); do grep -q held "$work/holder" 2>/dev/null && break; sleep 0.05; done
grep -q held "$work/holder" || fail "the lock was not taken"

# The close waits for the lock once the program's main thread sleeps between its looks at it
# (an idle program waits in poll instead).
wait_for_the_wait() {
  local _
  for _ in $(seq 1 500); do
    grep -q nanosleep "/proc/$app_pid/wchan" 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}
# Two signals sent at once may arrive as one: the next goes only once the last has left the
# pending sets, that is once its handler has run.
wait_delivered() {
  local _ pending
  for _ in $(seq 1 500); do
    pending=$(awk '/^(ShdPnd|SigPnd):/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null) || return 0
    local term_pending=0 mask
    for mask in $pending; do
      (( 0x$mask & (1 << (15 - 1)) )) && term_pending=1
    done
    [ "$term_pending" -eq 0 ] && return 0
    sleep 0.01
  done
  return 1
}

started=$(date +%s%N)
case $close_by in
  signal) kill -TERM "$app_pid" ;;
  menu)
    xdotool windowfocus --sync "$win"
    xdotool key --clearmodifiers ctrl+q ;;
esac
wait_for_the_wait || fail "the close did not start waiting for the lock"
for i in $(seq 1 "$during"); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before signal $i during the wait"
  kill -TERM "$app_pid"
  wait_delivered || fail "signal $i during the wait was not taken"
done
while kill -0 "$app_pid" 2>/dev/null && [ $(( $(date +%s%N) - started )) -lt 10000000000 ]; do sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "the program still runs 10 s after the close began"
status=0
wait "$app_pid" || status=$?
app_pid=
ended_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$status" -eq "$expected" ] || fail "ended with $status after $ended_ms ms, not $expected"
if [ "$expected" -eq 0 ]; then
  grep -q 'noch nicht zusammengeführt' "$work/stderr" || fail "no word that the records wait"
fi

expect_kept_as_record "$name"
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
expect_folded_by_next_start "$name" "$kept_score"
echo "$case_name: ended with $status after $ended_ms ms; the result waited as a record and reached the file once"
