# Many copies of the program at once, each in an X server of its own, so that all of them can
# be played at the same time with real input events (there is one keyboard focus per server).
# All copies run the one executable $work/zanto3d and so share the settings file beside it.
# Sourced after xvfb_session.sh, not run; e2e_workspace must have made $work.
#
# Per copy i: $work/copy$i/ holds pid (the program's), xvfb (its server's), display, win (its
# main window), stderr, ready (once its result is entered), and ended (the time in ns) and
# status once the program ended.

# Starts copy i in the background: its own server, the program (with the environment given
# after the name), a game to its end and the name typed into the prompt. A copy that fails
# writes why into failed.
copy_start() {
  local i=$1 name=$2
  shift 2
  local dir="$work/copy$i"
  mkdir -p "$dir"
  (
    set +e
    app_pid=
    trap 'xvfb_stop' EXIT
    copy_failed() { echo "$*" > "$dir/failed"; [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null; exit 1; }
    xvfb_start || copy_failed "Xvfb did not start"
    echo "$XVFB_PID" > "$dir/xvfb"
    echo "$DISPLAY" > "$dir/display"
    env "$@" "$work/zanto3d" 2>"$dir/stderr" &
    app_pid=$!
    echo "$app_pid" > "$dir/pid"
    local win
    win=$(wait_for_window '^3d-Zanto win$') || copy_failed "main window did not appear"
    echo "$win" > "$dir/win"
    play_until_prompt "$win" || copy_failed "no name prompt during the game"
    answer_prompt "$win" "$name" || copy_failed "name prompt did not close"
    touch "$dir/ready"
    local status=0
    wait "$app_pid" || status=$?
    date +%s%N > "$dir/ended"
    echo "$status" > "$dir/status"
  ) &
  echo $! > "$dir/runner"
}

# Ctrl+Q in copy i's window: the close by the menu's shortcut.
copy_close_from_menu() {
  local dir="$work/copy$1"
  DISPLAY=$(cat "$dir/display") xdotool windowfocus --sync "$(cat "$dir/win")"
  DISPLAY=$(cat "$dir/display") xdotool key --clearmodifiers ctrl+q
}

# For a script's fail_details: the first lines each copy wrote on stderr.
copies_stderr() {
  local dir
  for dir in "$work"/copy*; do
    [ -s "$dir/stderr" ] && { echo "--- stderr of ${dir##*/}:"; head -20 "$dir/stderr"; }
  done
  return 0
}

# Waits until every copy 1..n has its result entered; returns 1 on a failed copy or after
# the given seconds.
copies_wait_ready() {
  local n=$1 seconds=$2 i ready deadline=$(( $(date +%s) + $2 ))
  while :; do
    ready=0
    for i in $(seq 1 "$n"); do
      [ -e "$work/copy$i/failed" ] && { echo "copy $i: $(cat "$work/copy$i/failed")" >&2; return 1; }
      [ -e "$work/copy$i/ready" ] && ready=$((ready + 1))
    done
    [ "$ready" -eq "$n" ] && return 0
    [ "$(date +%s)" -lt "$deadline" ] || { echo "only $ready of $n copies reached a result" >&2; return 1; }
    sleep 0.1
  done
}

# The program pids of the given copies.
copies_pids() {
  local i
  for i in "$@"; do cat "$work/copy$i/pid"; done
}

# Waits until the given copies have ended; returns 1 after the given seconds.
copies_wait_ended() {
  local seconds=$1 i deadline
  shift
  deadline=$(( $(date +%s) + seconds ))
  for i in "$@"; do
    while [ ! -e "$work/copy$i/status" ]; do
      [ "$(date +%s)" -lt "$deadline" ] || { echo "copy $i did not end within $seconds s" >&2; return 1; }
      sleep 0.02
    done
  done
}

# Ends whatever copy is still there (a stopped one is woken first so that it can die) and
# waits for the runners, which stop their servers.
copies_cleanup() {
  local dir pid
  for dir in "$work"/copy*; do
    [ -d "$dir" ] || continue
    if [ -e "$dir/pid" ]; then
      pid=$(cat "$dir/pid")
      kill -KILL "$pid" 2>/dev/null || true
      kill -CONT "$pid" 2>/dev/null || true
    fi
  done
  for dir in "$work"/copy*; do
    [ -e "$dir/runner" ] && wait "$(cat "$dir/runner")" 2>/dev/null || true
    [ -e "$dir/xvfb" ] && kill "$(cat "$dir/xvfb")" 2>/dev/null || true
  done
}
