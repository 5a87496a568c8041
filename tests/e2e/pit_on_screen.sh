#!/usr/bin/env bash
# The pit on a real X server shows what the program drew, where its changes went to the
# server without a paint of Qt's. What a whole paint of the window shows (the window made
# larger and given its size back: everything is painted anew then, the pit through the
# paint box's own paint) is the picture to match; moves and turns are flushed without a paint
# in between, and the program says how often (zanto.flush).
#   paint@RATIO: moves and turns, then the whole paint: the same picture, at that pixel ratio.
#   expose:      another window over the game and gone again: the picture stays; moves after
#                it are flushed without a paint again and match the whole paint.
#   minimise:    under a window manager, minimised and brought back, likewise.
#   screen:      the window moved to a second screen of twice the pixel density: the pit
#                there is drawn at that density, and moves on it match the whole paint there.
#   resize:      moves after the window got a size it never had match the whole paint.
set -euo pipefail
program=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

e2e_workspace
fail_context=$case_name
fail_details() { tail -n 30 "$work/log"; }

cp "$program" "$work/zanto3d"
printf 'FieldCount=7\r\nDeep=10\r\nSpeed=100000\r\n' > "$work/zanto3d.ini"
ratio=1
[[ "$case_name" == paint@* ]] && ratio=${case_name#paint@}
export QT_LOGGING_RULES=zanto.flush.debug=true
if [ "$case_name" = screen ]; then
  XVFB_SCREEN=2400x1200x24 xvfb_start
  # Two monitors side by side; the right one with twice the pixels per logical pixel.
  xrandr --setmonitor left 1200/300x1200/300+0+0 screen >/dev/null
  xrandr --setmonitor right 1200/300x1200/300+1200+0 none >/dev/null
  export QT_SCREEN_SCALE_FACTORS='left=1;right=2'
else
  XVFB_SCREEN=1600x1200x24 xvfb_start
fi
[ "$case_name" = minimise ] && { wm_start || fail "no window manager"; }
[ "$ratio" = 1 ] || export QT_SCALE_FACTOR=$ratio
"$work/zanto3d" >"$work/log" 2>&1 &
app_pid=$!
win=$(wait_for_window '^3d-Zanto win$') || fail "main window did not appear"
xdotool windowfocus --sync "$win"
# A game, paused so that nothing but the keys changes the picture; keys still move the piece.
xdotool key --window "$win" F2
sleep 0.5
xdotool key --window "$win" F3
sleep 0.5

flushes() { grep -c "flushed $1" "$work/log" || true; }
settle() { sleep 0.4; }
keys() {
  local key
  for key in "$@"; do
    xdotool key --window "$win" "$key"
    sleep 0.15
  done
  settle
}
size_of() { xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: //p'; }
resize_to() {
  xdotool windowsize --sync "$win" "$1" "$2" 2>/dev/null || xdotool windowsize "$win" "$1" "$2"
  settle
}
# Everything painted anew, at the size the window has now.
whole_paint() {
  local size width height
  size=$(size_of)
  width=${size%x*}
  height=${size#*x}
  resize_to $(( width + 60 )) $(( height + 40 ))
  resize_to "$width" "$height"
}
# Moves and turns that leave the piece elsewhere, flushed without a paint; the shot after them
# must be what the whole paint then shows.
# The first flush after Qt painted on its own goes after a paint too; the others need none.
moves_match_whole_paint() {
  local direct painted shown
  direct=$(flushes 'without a paint')
  painted=$(flushes 'after a paint')
  keys Left Left Prior Right Next Next Left
  shown=$(window_shot "$win")
  direct=$(( $(flushes 'without a paint') - direct ))
  painted=$(( $(flushes 'after a paint') - painted ))
  [ "$direct" -ge 3 ] && [ "$painted" -le 1 ] ||
    fail "$1: $direct flushes without a paint, $painted after one"
  whole_paint
  [ "$shown" = "$(window_shot "$win")" ] || fail "$1: the picture after the moves is not the whole paint's"
  # The piece back where it was, for the next round.
  keys Right Prior Prior Left Next Right Right
}

case $case_name in
  paint@*)
    moves_match_whole_paint "moves"
    moves_match_whole_paint "moves after a whole paint"
    ;;
  expose)
    moves_match_whole_paint "moves"
    keys Left Prior
    shown=$(window_shot "$win")
    # A window over the whole game, then gone: the server asks for the covered part again.
    read -r x y < <(xdotool getwindowgeometry "$win" | sed -n 's/^ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
    size=$(size_of)
    xmessage -geometry "${size}+${x}+${y}" -xrm '*background: red' 'über dem Spiel' &
    cover=$!
    for _ in $(seq 1 100); do
      [ "$(window_shot "$win")" != "$shown" ] && break
      sleep 0.05
    done
    [ "$(window_shot "$win")" != "$shown" ] || fail "the covering window did not show"
    kill "$cover"
    wait "$cover" 2>/dev/null || true
    settle
    [ "$(window_shot "$win")" = "$shown" ] || fail "after the expose the window shows another picture"
    keys Right Next
    moves_match_whole_paint "moves after the expose"
    ;;
  minimise)
    moves_match_whole_paint "moves"
    keys Left Prior
    shown=$(window_shot "$win")
    xdotool windowminimize --sync "$win"
    sleep 0.5
    xdotool windowactivate "$win" 2>/dev/null || true
    for _ in $(seq 1 100); do
      xwininfo -id "$win" | grep -q 'IsViewable' && [ "$(xdotool getwindowfocus)" = "$win" ] && break
      sleep 0.05
    done
    xwininfo -id "$win" | grep -q 'IsViewable' || fail "the window did not come back"
    settle
    [ "$(window_shot "$win")" = "$shown" ] || fail "after minimising and restoring the window shows another picture"
    keys Right Next
    moves_match_whole_paint "moves after restoring"
    ;;
  screen)
    xdotool windowmove --sync "$win" 100 100
    settle
    moves_match_whole_paint "moves on the first screen"
    before=$(window_shot "$win")
    xdotool windowmove --sync "$win" 1300 100
    settle
    # Twice the pixels: the shot of the same logical window is another picture.
    [ "$(window_shot "$win")" != "$before" ] || fail "the window on the second screen was not drawn anew"
    shown=$(window_shot "$win")
    whole_paint
    [ "$(window_shot "$win")" = "$shown" ] || fail "the pit drawn for the second screen is not the whole paint's"
    moves_match_whole_paint "moves on the second screen"
    ;;
  resize)
    moves_match_whole_paint "moves"
    size=$(size_of)
    resize_to $(( ${size%x*} + 137 )) $(( ${size#*x} + 91 ))
    moves_match_whole_paint "moves at a new size"
    resize_to $(( ${size%x*} - 53 )) $(( ${size#*x} - 29 ))
    moves_match_whole_paint "moves at a smaller size"
    ;;
  *) fail "unknown case" ;;
esac
echo "PASS ($case_name)"
