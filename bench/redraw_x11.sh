#!/usr/bin/env bash
# Measures the real program under Xvfb, board 11 and Deep 20, first in its default window and
# then in one so large that the square is 2178 screen pixels: single key presses (a move, a
# turn, a hard drop with its landing, the drop that removes a layer, a new game after a dense
# pit) and single resize steps, each from quiet to quiet, as CPU time of the program and its X
# server together in units of one plain frame copy timed in the same run, and as wall time.
# The CPU comes from the processes' own clocks, which keep the time of every thread, those that
# ended included. Each measured resize goes to a size the program has never had, as in a live
# drag. Several programs (this build's and an older one's, say) run side by side, each on its
# own X server, and take turns step by step; the figures are medians over the rounds.
#
# The keys come from removal_plan, which plays the same game by the same rules. For that the
# pieces must come as planned: each program is started under gdb, which returns from the
# generator's seeding from the clock at once and then lets go, so the generator keeps the
# fixed start it is constructed with. Nothing in the programs is changed for it.
# Run by hand: bench/redraw_x11.sh [build-release/zanto3d [older/zanto3d ...]]
#   A program given as PATH@RATIO runs with that many screen pixels per logical pixel
#   (QT_SCALE_FACTOR; 1, 1.5, 2 or 3), its window sized so that the square is 2178 screen
#   pixels all the same.
#   env BASELINE (a commit: its program is built from an archive of it in /tmp, kept for the
#   next run, and measured as the last program), ROUNDS (counted rounds per window, default 5),
#   WARMUP (default 1), TOOLS (the folder with frame_copy and removal_plan, default: bench/
#   beside the first program), DUMP (a folder: where a picture after a removal is not the
#   planned one, both go there), READER=orca (each program gets a session bus, the
#   accessibility bus and Orca, speaking to speech-dispatcher's dummy output, all of its own;
#   their CPU is measured apart from the program's and the X server's), SAMPLES (a file that
#   gets every sample)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/xvfb_session.sh"
[ $# -gt 0 ] || set -- build-release/zanto3d
if [ -n "${BASELINE:-}" ]; then
  top=$(git -C "$here" rev-parse --show-toplevel)
  commit=$(git -C "$top" rev-parse --short "$BASELINE^{commit}")
  old="${TMPDIR:-/tmp}/zanto3d-$commit"
  if [ ! -x "$old/build/zanto3d" ]; then
    rm -rf "$old" && mkdir -p "$old"
    git -C "$top" archive "$commit" | tar -x -C "$old"
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$old" -B "$old/build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
    cmake --build "$old/build" --parallel "$(nproc)" --target zanto3d >/dev/null
  fi
  set -- "$@" "$old/build/zanto3d"
fi
rounds=${ROUNDS:-5}
warmup=${WARMUP:-1}
tools=${TOOLS:-$(dirname "$1")/bench}
for tool in frame_copy removal_plan; do
  [ -x "$tools/$tool" ] || { echo "no $tools/$tool: build it, or set TOOLS" >&2; exit 1; }
done
command -v gdb >/dev/null || { echo "gdb is needed to keep the generator's fixed start" >&2; exit 1; }
case "${READER:-}" in
  "") ;;
  orca) command -v orca >/dev/null && [ -x /usr/libexec/at-spi-bus-launcher ] ||
          { echo "READER=orca needs orca and at-spi2-core" >&2; exit 1; } ;;
  *) echo "READER=$READER: only orca is known" >&2; exit 1 ;;
esac

work=$(mktemp -d)
servers=()
programs=()
readers=() # the XDG_RUNTIME_DIR of each copy's buses and reader
cleanup() {
  local pid run
  for pid in "${programs[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for run in "${readers[@]}"; do
    for pid in $(reader_processes "$run"); do kill "$pid" 2>/dev/null || true; done
  done
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
# The processes started for one copy's reader, and those they started: all that have its
# folder as XDG_RUNTIME_DIR.
reader_processes() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$1" && echo "$pid"
  done
  return 0
}
# A session bus, the accessibility bus on it and Orca listening, for one copy, in its folder;
# sets reader_env to what the program needs to be read by it.
start_reader() {
  local folder=$1 run=$1/run address _
  mkdir -p "$folder/home/.config/speech-dispatcher" "$run"
  chmod 700 "$run"
  printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n' \
    >"$folder/home/.config/speech-dispatcher/speechd.conf"
  reader_env=(HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" XDG_DATA_HOME="$folder/home/.local/share"
              XDG_CACHE_HOME="$folder/home/.cache" XDG_RUNTIME_DIR="$run")
  readers+=("$run")
  env "${reader_env[@]}" dbus-daemon --session --fork --print-address=3 3>"$folder/bus-address"
  reader_env+=(DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$folder/bus-address")")
  env "${reader_env[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  for _ in $(seq 1 600); do
    address=$(env "${reader_env[@]}" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress 2>/dev/null | sed -n 's/^ *string "\(.*\)"$/\1/p')
    [ -n "$address" ] && break
    sleep 0.05
  done
  [ -n "$address" ] || { echo "the accessibility bus did not come up" >&2; exit 1; }
  # Orca will not start beside another Orca of the same user, which it looks for among all
  # processes: in a process namespace of its own it sees none.
  env "${reader_env[@]}" unshare --pid --fork --mount-proc --kill-child orca >"$folder/orca.log" 2>&1 &
  # Orca speaks at its start, which starts speech-dispatcher: then it listens.
  for _ in $(seq 1 1200); do
    [ -s "$run/speech-dispatcher/pid/speech-dispatcher.pid" ] && break
    sleep 0.05
  done
  [ -s "$run/speech-dispatcher/pid/speech-dispatcher.pid" ] || { echo "Orca did not start" >&2; cat "$folder/orca.log" >&2; exit 1; }
  # Qt's bridge is on while a reader runs; Orca does not say so on the bus here.
  reader_env+=(QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
}
trap cleanup EXIT

# The pictures to check: 2178 screen pixels for the large window, and the default window's
# 38 logical pixels per cell, at each ratio asked for.
scales=""
for argument in "$@"; do
  ratio=1
  [[ "$argument" == *@* ]] && ratio=${argument##*@}
  case "$ratio" in
    1) cell=198 ;; 1.5) cell=132 ;; 2) cell=99 ;; 3) cell=66 ;;
    *) echo "$argument: a ratio of 1, 1.5, 2 or 3 divides the 198 screen pixels of a cell" >&2; exit 1 ;;
  esac
  scales+="${scales:+,}$cell@$ratio,38@$ratio"
done
[ -z "${DUMP:-}" ] || export REMOVAL_PLAN_PICTURES=$DUMP
"$tools/removal_plan" $(( 2 * (rounds + warmup) )) "$scales" > "$work/plan"

copies=()
index=0
for argument in "$@"; do
  program=${argument%@*}
  ratio=1
  [[ "$argument" == *@* ]] && ratio=${argument##*@}
  index=$((index + 1))
  folder="$work/copy$index"
  mkdir "$folder"
  XVFB_SCREEN=3000x3000x24 xvfb_start
  servers+=("$XVFB_PID")
  printf 'FieldCount=11\r\nDeep=20\r\nSpeed=100000\r\nP1Align=3\r\n' > "$folder/zanto3d.ini"
  cp "$(realpath "$program")" "$folder/zanto3d"
  reader_env=()
  run=
  if [ -n "${READER:-}" ]; then
    start_reader "$folder"
    run=$folder/run
  fi
  scale=()
  [ "$ratio" = 1 ] || scale=("QT_SCALE_FACTOR=$ratio")
  env "${scale[@]}" "${reader_env[@]}" gdb -q -batch -ex 'set confirm off' -ex 'set disable-randomization off' \
    -ex 'break zanto::MersenneRandom::SeedFrom' -ex run -ex return -ex detach \
    --args "$folder/zanto3d" > "$folder/gdb.log" 2>&1 &
  win=$(wait_for_window '^3d-Zanto win$') || { echo "$program: no window" >&2; cat "$folder/gdb.log" >&2; exit 1; }
  pid=$(xdotool getwindowpid "$win")
  programs+=("$pid")
  grep -q 'Breakpoint 1, ' "$folder/gdb.log" || { echo "$program: its seeding was not caught" >&2; exit 1; }
  xdotool windowfocus --sync "$win"
  copies+=("$argument:${DISPLAY#:}:$win:$pid:$XVFB_PID:$ratio:$run")
done

python3 "$here/redraw_x11.py" "$work/plan" "$tools/frame_copy" "$warmup" "${copies[@]}"
