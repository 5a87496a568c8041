#!/usr/bin/env bash
# Measures the real program under Xvfb, its window so large that the board square (FieldCount
# 11, Deep 20) is about 2180 screen pixels: wall time, and CPU time of the program and the X
# server together, per hard drop and per move, beside one plain copy of a frame-sized image
# measured in the same run. Several programs (this build's and an older one's, say) are
# measured one after the other in the same run.
# Run by hand: bench/redraw_x11.sh [build/zanto3d [older/zanto3d ...]] (env DROPS, MOVES)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/xvfb_session.sh"
[ $# -gt 0 ] || set -- build/zanto3d
drops=${DROPS:-40}
moves=${MOVES:-400}
hz=$(getconf CLK_TCK)

e2e_workspace
XVFB_SCREEN=2600x2400x24 xvfb_start

# CPU clock ticks of a process so far, user and system.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
both() { echo $(( $(ticks "$app_pid") + $(ticks "$XVFB_PID") )); }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Waits until neither the program nor the server has used CPU for 0.3 s, and prints the time
# of the last change seen.
settle() {
  local last still=0 current changed
  last=$(both); changed=$(now_ms)
  while [ "$still" -lt 30 ]; do
    sleep 0.01
    current=$(both)
    if [ "$current" != "$last" ]; then last=$current; changed=$(now_ms); still=0; else still=$((still + 1)); fi
  done
  echo "$changed"
}

# Sends the keys in one go and prints "wall-ms cpu-ms" for all of them.
measure() {
  local before start end after
  settle >/dev/null
  before=$(both); start=$(now_ms)
  xdotool key --delay 0 "$@"
  end=$(settle)
  after=$(both)
  echo "$(( end - start )) $(( (after - before) * 1000 / hz ))"
}

# One plain copy of an image of side x side 32-bit pixels, in ms of CPU.
frame_copy_ms() {
  python3 - "$1" <<'PY'
import sys, time
side = int(sys.argv[1])
a = bytearray(side * side * 4); b = bytearray(b'\x01') * len(a)
a[:] = b
runs = 30
t = time.process_time()
for _ in range(runs):
    a[:] = b
    b[:] = a
print("%.3f" % ((time.process_time() - t) * 1000 / (2 * runs)))
PY
}

for program in "$@"; do
  rm -f "$work/zanto3d.ini"
  printf 'FieldCount=11\r\nDeep=20\r\nSpeed=100000\r\nP1Align=3\r\n' > "$work/zanto3d.ini"
  cp "$(realpath "$program")" "$work/zanto3d"
  "$work/zanto3d" 2>/dev/null &
  app_pid=$!
  win=$(wait_for_window '^3d-Zanto win$') || { echo "$program: no window"; exit 1; }
  xdotool windowsize --sync "$win" 2300 2260
  xdotool windowfocus --sync "$win"
  square=2178 # 11 cells of 198 pixels at this window size
  copy=$(frame_copy_ms "$square")

  # Hard drops, a new game before the pit fills up; F3 pauses it so no tick comes in between.
  drop_wall=0; drop_cpu=0; done_drops=0
  while [ "$done_drops" -lt "$drops" ]; do
    xdotool key F2 F3
    read -r wall cpu < <(measure $(printf 'Return %.0s' $(seq 1 10)))
    drop_wall=$((drop_wall + wall)); drop_cpu=$((drop_cpu + cpu)); done_drops=$((done_drops + 10))
  done
  xdotool key F2 F3
  read -r move_wall move_cpu < <(measure $(for i in $(seq 1 $((moves / 2))); do printf 'Left Right '; done))

  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
  python3 - "$program" "$square" "$copy" "$done_drops" "$drop_wall" "$drop_cpu" "$moves" "$move_wall" "$move_cpu" <<'PY'
import sys
program, square, copy = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
drops, drop_wall, drop_cpu, moves, move_wall, move_cpu = map(int, sys.argv[4:])
d_wall, d_cpu = drop_wall / drops, drop_cpu / drops
m_wall, m_cpu = move_wall / moves, move_cpu / moves
print(f"{program}: square {square} px, one frame copy {copy:.2f} ms")
print(f"  hard drop: {d_wall:7.2f} ms wall, {d_cpu:7.2f} ms CPU of program and X server = {d_cpu / copy:6.1f} frame copies")
print(f"  move:      {m_wall:7.2f} ms wall, {m_cpu:7.2f} ms CPU of program and X server = {m_cpu / copy:6.1f} frame copies")
PY
done
