# Starts a private Xvfb for one test and stops it again on exit. Sourced, not run.
# Sets DISPLAY; the caller's EXIT trap must call xvfb_stop.

source "$(dirname "${BASH_SOURCE[0]}")/preamble.sh"

xvfb_start() {
  local fdfile
  fdfile=$(mktemp)
  # -noreset: a program started right after another has ended would otherwise meet the
  # server in the middle of its reset and fail to connect.
  Xvfb -displayfd 1 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset >"$fdfile" 2>/dev/null &
  XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  [ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

xvfb_stop() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

# A fresh folder for the program and its settings in $work, removed at exit together with the
# X server and any program ($app_pid) still running.
e2e_workspace() {
  work=$(mktemp -d)
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  [ -n "${app_pid:-}" ] && kill -KILL "$app_pid" 2>/dev/null || true
  wm_stop
  xvfb_stop
  rm -rf "$work"
}

# A real window manager on the private server, for what only one does (minimising, giving
# the focus back); waits until it has taken the screen. e2e_cleanup stops it.
wm_start() {
  XDG_CACHE_HOME="$work" XDG_CONFIG_HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  local i
  for i in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "openbox did not start" >&2
  return 1
}

wm_stop() {
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
  WM_PID=
}

# A checksum of what the window shows now.
window_shot() { import -window "$1" png:- | md5sum; }

# The id of the one visible window whose title matches, waiting up to 10 s.
wait_for_window() {
  local pattern=$1 id i
  for i in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# Starts the program copied into the workspace and waits for its main window: sets app_pid
# and win. The caller's fail reports a window that does not come.
start_program() {
  "$work/zanto3d" &
  app_pid=$!
  win=$(wait_for_window '^3d-Zanto win$') || fail "main window did not appear"
}

# The number of visible windows of the program: 1 for the main window, 2 with a dialog up.
visible_count() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }

# F2, then Enter until the name prompt appears (each Enter drops the piece). Returns 1 if it
# does not appear within the seconds given (three minutes unless told: a loaded machine with
# many copies needs them), or the program ends.
play_until_prompt() {
  local win=$1 deadline=$(( $(date +%s) + ${2:-180} ))
  xdotool windowfocus --sync "$win"
  xdotool key --window "$win" F2
  while [ "$(date +%s)" -lt "$deadline" ]; do
    xdotool key --clearmodifiers Return
    sleep 0.05
    [ "$(visible_count)" -gt 1 ] && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
  done
  return 1
}

# Types the name (ASCII first, then any keysyms) into the open prompt and confirms it.
answer_prompt() {
  local win=$1 text=$2 prompt i
  shift 2
  prompt=$(xdotool search --onlyvisible --pid "$app_pid" | grep -v "^$win\$" | head -n1)
  xdotool windowfocus --sync "$prompt"
  # The prompt starts with its pre-filled text selected, so typing replaces it.
  xdotool type --delay 20 "$text"
  [ $# -gt 0 ] && xdotool key "$@"
  xdotool key Return
  for i in $(seq 1 100); do [ "$(visible_count)" -eq 1 ] && return 0; sleep 0.05; done
  return 1
}

# Spiel, Beenden from the menu; waits for the program to end and returns its status.
close_from_menu() {
  local win=$1 i
  xdotool windowfocus --sync "$win"
  xdotool key --window "$win" alt+s
  sleep 0.3
  xdotool key b
  for i in $(seq 1 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app_pid" 2>/dev/null && return 1
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  return $status
}

# Drags with the left button from one point to another, both relative to the window, in
# small steps so the drag sees the pointer move.
drag_in_window() {
  local win=$1 x1=$2 y1=$3 x2=$4 y2=$5 i
  xdotool mousemove --window "$win" "$x1" "$y1"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.2
  for i in 1 2 3 4 5; do
    xdotool mousemove --window "$win" $(( x1 + (x2 - x1) * i / 5 )) $(( y1 + (y2 - y1) * i / 5 ))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}
