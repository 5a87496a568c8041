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
#   planned one, both go there)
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

work=$(mktemp -d)
servers=()
programs=()
cleanup() {
  local pid
  for pid in "${programs[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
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
  scale=()
  [ "$ratio" = 1 ] || scale=(env "QT_SCALE_FACTOR=$ratio")
  "${scale[@]}" gdb -q -batch -ex 'set confirm off' -ex 'set disable-randomization off' \
    -ex 'break zanto::MersenneRandom::SeedFrom' -ex run -ex return -ex detach \
    --args "$folder/zanto3d" > "$folder/gdb.log" 2>&1 &
  win=$(wait_for_window '^3d-Zanto win$') || { echo "$program: no window" >&2; cat "$folder/gdb.log" >&2; exit 1; }
  pid=$(xdotool getwindowpid "$win")
  programs+=("$pid")
  grep -q 'Breakpoint 1, ' "$folder/gdb.log" || { echo "$program: its seeding was not caught" >&2; exit 1; }
  xdotool windowfocus --sync "$win"
  copies+=("$argument:${DISPLAY#:}:$win:$pid:$XVFB_PID:$ratio")
done

python3 "$here/redraw_x11.py" "$work/plan" "$tools/frame_copy" "$warmup" "${copies[@]}"
