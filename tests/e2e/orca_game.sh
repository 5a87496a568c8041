#!/usr/bin/env bash
# One whole game with the real screen reader at the game's own speed: Orca reads the real
# program under X11 with a window manager, on buses of the test's own, speaking German to
# speech-dispatcher's dummy output, in a process namespace of its own so that another Orca of
# the same user does not keep it from starting. Its debug log is what it said.
#
# The test plays as a blind player would: it knows the pit only from what Orca said, keeps it
# in mind (orca_pit.py) and so knows what Orca must say next, word for word: each key's news,
# each landing with the next piece and a full layer, "where am I" with the layer the piece
# would land in. It lets the timer land a piece a few milliseconds after a key, drops the
# last piece with a second Enter right behind, and answers the name prompt that follows.
# Everything Orca said goes into a transcript ($ORCA_TRANSCRIPT, else standard output).
#   orca_game.sh PROGRAM [record]   record: no checks, only the transcript (an older build)
set -euo pipefail
program=$1
mode=${2:-check}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"
source "$here/reader_buses.sh"
source "$here/orca_session.sh"

e2e_workspace
game_cleanup() {
  # Also a failed run leaves its transcript where one was asked for.
  if [ -n "${ORCA_TRANSCRIPT:-}" ] && [ ${#transcript[@]} -gt 0 ]; then
    printf '%s\n' "${transcript[@]}" >"$ORCA_TRANSCRIPT" || true
  fi
  orca_session_stop
  reader_buses_stop
  e2e_cleanup
}
trap game_cleanup EXIT

transcript=()
wrong=()
# A failure shows what Orca said up to it.
fail_details() {
  echo "What Orca said, the last of it:"
  printf '%s\n' "${transcript[@]}" | tail -n 30
  [ -n "$log" ] && [ -f "$log" ] && said "${mark:-0}" | sed 's/^/   /' | tail -n 10
  [ ${#wrong[@]} -eq 0 ] || printf 'wrong before: %s\n' "${wrong[@]}"
}

orca_session_env
cp "$program" "$work/zanto3d"
xvfb_start
wm_start
reader_buses_start
speech_start
orca_isolate
# Kept apart, Orca starts also while another of the same user runs: one runs meanwhile.
[ ${#orca_ns[@]} -eq 0 ] || orca_other_start
orca_start
orca_wait_up
wait_quiet

# How long a step waits for what it must say; an older build, recorded, says most of it never.
patience=60
[ "$mode" = check ] || patience=5
checking() { [ "$mode" = check ]; }
miss() { checking && wrong+=("$*"); return 0; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
key() { xdotool key --clearmodifiers "$@"; }
# The transcript holds all Orca spoke up to this offset of its log, a line's end.
mark=$(size)
record() {
  local name=$1 chunk=$work/said.chunk end partial=0 line
  tail -c +$(( mark + 1 )) "$log" >"$chunk"
  end=$(stat -c %s "$chunk")
  # A line still being written is left for the next record.
  [ "$end" -gt 0 ] && [ -n "$(tail -c 1 "$chunk" | tr -d '\n')" ] && partial=$(tail -n 1 "$chunk" | wc -c)
  transcript+=("== $name")
  while IFS= read -r line; do transcript+=("   $line"); done < <(head -c $(( end - partial )) "$chunk" | speech_lines)
  mark=$(( mark + end - partial ))
}
# step NAME PATTERN ACTION...: runs the action, waits for Orca to say the pattern and then to
# fall quiet, records all it said. last_said: what it said from the action on.
step() {
  local name=$1 pattern=$2
  shift 2
  from=$(size)
  "$@"
  if [ -n "$pattern" ] && ! wait_said "$from" "$pattern" "$patience"; then
    miss "$name: nothing like /$pattern/ in $patience s; said: $(said "$from" | tr '\n' '|')"
  fi
  wait_quiet
  record "$name"
  last_said=$(said "$from")
}
# quick NAME PATTERN ACTION...: as step, without waiting for quiet: in play, the next key
# follows the news at once, as a player's does. Returns 1 when the pattern was not said.
quick() {
  local name=$1 pattern=$2
  shift 2
  from=$(size)
  "$@"
  local status=0
  wait_said "$from" "$pattern" 5 || status=1
  record "$name"
  last_said=$(said "$from")
  return $status
}
said_bar() { tr '\n' '|' <<<"$last_said"; }
# What was told, without Orca's echo of the keys pressed: their names, each with a space after.
told_lines() { grep -v ' $' <<<"$last_said" || true; }
# The regular expression that matches a text word for word.
literal() { printf '%s' "$1" | sed 's/[.[\*^$()+?{|]/\\&/g'; }

pit=$work/pit
pit_model() { python3 "$here/orca_pit.py" "$@"; }
pit_model new "$pit"
cell='[A-E][1-5]'
tab=$'\t'
cells_re="$cell( $cell)*"
fall_re='(noch [0-9]+|liegt auf)'
fall_text() { if [ "$1" -gt 0 ]; then echo "noch $1"; else echo "liegt auf"; fi; }
fall_of() { sed -En 's/^.* noch ([0-9]+)\.$/\1/p; s/^.* liegt auf\.$/0/p' <<<"$1" | head -n1; }

# The piece as the player knows it: its cells, the layer it was last known in and when.
cells=
layer=1
layer_at=0
landings=0
level=2
cleared=0
game_over=-
# While set, the player knows the pit: each piece is played and every word checked. Once the
# game has gone out of step with the player, it is played to its end by Enter alone.
in_step=1
lost() {
  miss "$*"
  in_step=
  return 1
}

# A new piece comes in the top layer at the board's centre, C3 its first cell.
new_piece() {
  cells=$1
  layer=1
  layer_at=$(now_ms)
  news_at=$layer_at
  case "$cells" in C3*) ;; *) miss "$2: the new piece $cells not at the centre" ;; esac
}
# The layer the piece is in now, from how far it can fall: between the one it was last known
# in and that plus a layer for each second since, the timer's.
check_fall() {
  local what=$1 told=$2 at now
  at=$(pit_model where "$pit" "$cells" "$layer" | cut -f1)
  now=$(( at - told ))
  if [ "$now" -lt "$layer" ] || [ "$now" -gt $(( layer + 1 + ($(now_ms) - layer_at) / 900 )) ]; then
    miss "$what: told a fall of $told, so layer $now; the piece was in layer $layer $(( $(now_ms) - layer_at )) ms ago and lands in $at"
  fi
  layer=$now
  layer_at=$(now_ms)
}

# A key: what it does to the piece, and the news it must bring: the first cell where the
# shape only moved over, every cell where it turned; a key that changes nothing tells nothing.
# The first key within 1.5 s of a new piece's news tells the piece whole again, as new: a key
# stops the reader, and what it cut off was that news.
play_key() {
  local what=$1 k=$2 planned expected pattern
  planned=$(pit_model key "$cells" "$k")
  expected=$(cut -f2 <<<"$planned")
  if [ -z "$expected" ]; then
    step "$what" "" key "$k"
    [ -z "$(told_lines)" ] || miss "$what: the piece did not change, yet told: $(said_bar)"
    return 0
  fi
  pattern="$(literal "$expected") $fall_re\."
  [ $(( $(now_ms) - news_at )) -lt 1700 ] && pattern="($(literal "$expected")|Neu $(literal "$(cut -f1 <<<"$planned")")) $fall_re\."
  # A key right after news that was more than a position carries that news along, so that a
  # reader that drops the first of two quick focus events still tells it: where the reader
  # had already spoken it, it comes again in front.
  local before
  before=$(told_lines | tail -n1)
  if [ -n "$before" ] && ! grep -Eq "^([A-E][1-5] ?)+ $fall_re\.$|^Klotz " <<<"$before"; then
    pattern="^($(literal "$before") )?$pattern$"
  else
    pattern="^$pattern$"
  fi
  cells=$(cut -f1 <<<"$planned")
  quick "$what" "$pattern" key "$k" || lost "$what: not /$pattern/; said: $(said_bar)" || return 1
  check_fall "$what" "$(fall_of "$(grep -E "$pattern" <<<"$last_said" | tail -n1)")"
}

# Where am I (KP_Enter in Orca's desktop layout, NumLock off as Xvfb starts): the piece, the
# layer it would land in with what lies there, the stack's height. The news item reads so
# half a second after the reader has read its news.
where_am_i() {
  local what=$1 at text high expected line now fall
  IFS=$'\t' read -r at text high <<<"$(pit_model where "$pit" "$cells" "$layer")"
  expected="^Klotz $(literal "$cells"), Schicht ([0-9]+) von 11, (fällt noch [0-9]+|liegt auf)\. Schicht $at: $(literal "$text")\. Stapel $high von 11\.$"
  sleep 0.6
  { quick "$what" "^Klotz " key KP_Enter && grep -Eq "$expected" <<<"$last_said"; } ||
    lost "$what: not /$expected/; said: $(said_bar)" || return 1
  line=$(grep -E "$expected" <<<"$last_said" | tail -n1)
  now=$(sed -E 's/^Klotz [^,]*, Schicht ([0-9]+) von.*$/\1/' <<<"$line")
  fall=$(sed -En 's/^.*, fällt noch ([0-9]+)\. Schicht.*$/\1/p' <<<"$line")
  [ $(( now + ${fall:-0} )) -eq "$at" ] || lost "$what: in layer $now, falling ${fall:-0}, yet the layer told is $at" || return 1
  layer=$now
  layer_at=$(now_ms)
}

# The landing news: the next piece first, with its fall, then a full layer, then a new level.
# land_check WHAT CELLS NEWS: lands the cells in the player's pit and checks the news.
land_check() {
  local what=$1 landed=$2 news=$3 at full over next fall expected risen
  IFS=$'\t' read -r at full over <<<"$(pit_model land "$pit" "$landed" "$layer")"
  landings=$(( landings + 1 ))
  game_over=$over
  [ "$over" = aus ] && return 0
  next=$(sed -En "s/^Neu ($cells_re) $fall_re\..*$/\1/p" <<<"$news" | head -n1)
  [ -n "$next" ] || lost "$what: landed in layer $at, yet no next piece told: $news" || return 1
  fall=$(pit_model fall "$pit" "$next" 1)
  expected="^Neu $(literal "$next") $(fall_text "$fall")\."
  # A full layer is "Voll.": only the layer the piece landed in can fill.
  [ "$full" = voll ] && expected+=" Voll\."
  expected+="( Level [0-9]+\.)?$"
  grep -Eq "$expected" <<<"$news" ||
    lost "$what: landed in layer $at$([ "$full" = voll ] && echo ", filling it"); not /$expected/: $news" || return 1
  risen=$(sed -En 's/^.* Level ([0-9]+)\.$/\1/p' <<<"$news")
  if [ -n "$risen" ]; then
    [ "$risen" -eq $(( level + 1 )) ] || miss "$what: level $risen after level $level"
    level=$risen
  fi
  [ "$full" = voll ] && cleared=$(( cleared + 1 ))
  new_piece "$next" "$what"
}

# The timer lands the lying piece a few milliseconds after a move key: both are told. The
# pause gives the timer's beat: resumed, it ticks each interval from the resume on, and the
# interval is a second less a millisecond for each landing so far. One xdotool runs resume,
# wait and key, so the key follows the resume by the wait to the millisecond: the resume's
# key takes 12 ms, each command 1.5 ms more. The key is aimed a few milliseconds before the
# tick that lands the piece; where it comes after, the next try aims earlier.
timer_landings=0
timer_tried=
timer_lead=5
timer_landing() {
  local what=$1 k moved told fall wait all before
  IFS=$'\t' read -r k moved told <<<"$(pit_model rest "$pit" "$cells" "$layer")"
  [ -n "$k" ] || return 1
  quick "$what: F3, pause" "^Pause\.$" key F3 || lost "$what: pause not told: $(said_bar)" || return 1
  if ! where_am_i "$what: where am I, paused"; then
    key F3
    return 1
  fi
  paused_layer=$layer
  fall=$(sed -En 's/^.*, fällt noch ([0-9]+)\. Schicht.*$/\1/p' <<<"$(grep '^Klotz ' <<<"$last_said" | tail -n1)")
  fall=${fall:-0}
  wait=$(( (fall + 1) * (1000 - landings) - timer_lead - 15 ))
  quick "$what: F3, then $k $(( wait + 15 )) ms later" "Neu " \
    xdotool key F3 sleep "$(printf '%d.%03d' $(( wait / 1000 )) $(( wait % 1000 )))" key "$k" || true
  local seen
  seen=$(now_ms)
  wait_quiet
  record "$what: until quiet"
  all=$(said "$from" | grep -v '^Weiter\.$\| $' | tr '\n' ' ' | sed 's/ $//')
  before=${all%%Neu *}
  if [ "$before" = "$told liegt auf. " ]; then
    cells=$moved
    land_check "$what" "$cells" "Neu ${all#*Neu }" || return 1
    # The next piece came when its news was heard, not now.
    layer_at=$seen
    news_at=$seen
    timer_landings=$(( timer_landings + 1 ))
    return 0
  fi
  # The key came after the tick: it moved the next piece.
  if [ -z "$before" ] && grep -Eq "^Neu $cells_re $fall_re\. .*Neu " <<<"$all"; then
    land_check "$what, the key late" "$cells" "${all% Neu *}" || return 1
    local after_key
    after_key=$(pit_model key "$cells" "$k" | cut -f1)
    grep -Eq " Neu $(literal "$after_key") $fall_re\.$" <<<"$all" ||
      lost "$what: the key late, its move of the next piece not told: $all" || return 1
    cells=$after_key
    layer_at=$seen
    timer_lead=$(( timer_lead + 6 ))
    return 1
  fi
  miss "$what: the key aimed $timer_lead ms before the tick that landed the piece; not the move ('$told liegt auf.') and then the landing ('Neu ...'), but: '$all'"
  # As a player would: where am I, and from it where the piece went. No second try: the key
  # came before the tick, as it was to.
  timer_tried=1
  resync "$what" "$cells" "$moved"
}

# After news the player did not hear: where am I tells the next piece and the layer it would
# land in; of the places the last piece may have landed, the one that gives that layer and
# stack height is taken. Where more than one does, the next piece is moved where they would
# differ, and where am I asked again. Where none does, the game has gone out of step.
resync() {
  local what=$1 place index=0 candidates=() fitting=() c k moved probes=0 line now told_where at
  shift
  for place in "$@"; do
    cp "$pit" "$work/pit.$index"
    pit_model land "$work/pit.$index" "$place" "$layer" >/dev/null
    candidates+=("$index:$place")
    index=$(( index + 1 ))
  done
  while :; do
    sleep 0.6
    quick "$what: where am I, to find out" "^Klotz " key KP_Enter || lost "$what: where am I not told: $(said_bar)" || return 1
    line=$(grep '^Klotz ' <<<"$last_said" | tail -n1)
    now=$(sed -En "s/^Klotz ($cells_re), Schicht [0-9]+ von 11, .*$/\1/p" <<<"$line")
    told_where=$(sed -En 's/^Klotz [^,]*, Schicht ([0-9]+) von 11, [^.]*\. Schicht ([0-9]+): (.*)\. Stapel ([0-9]+) von 11\.$/\1\t\2\t\3\t\4/p' <<<"$line")
    [ -n "$now" ] && [ -n "$told_where" ] || lost "$what: where am I not understood: $line" || return 1
    at=${told_where%%"$tab"*}
    fitting=()
    for c in "${candidates[@]}"; do
      [ "$at$tab$(pit_model where "$work/pit.${c%%:*}" "$now" "$at")" = "$told_where" ] && fitting+=("$c")
    done
    [ ${#fitting[@]} -gt 0 ] || lost "$what: where am I fits no landing of the piece: $line" || return 1
    [ ${#fitting[@]} -gt 1 ] || break
    candidates=("${fitting[@]}")
    probes=$(( probes + 1 ))
    [ "$probes" -le 2 ] || lost "$what: where am I fits a landing at ${candidates[*]#*:}" || return 1
    # A key for which the landings would tell different things.
    for k in Left Right Up Down ""; do
      [ -n "$k" ] || lost "$what: where am I fits a landing at ${candidates[*]#*:}, and no move tells them apart" || return 1
      moved=$(pit_model key "$now" "$k" | cut -f1)
      [ "$moved" != "$now" ] || continue
      [ "$(for c in "${candidates[@]}"; do pit_model where "$work/pit.${c%%:*}" "$moved" "$at"; done | sort -u | wc -l)" -gt 1 ] && break
    done
    quick "$what: $k, to find out" "." key "$k" || true
  done
  cp "$work/pit.${fitting[0]%%:*}" "$pit"
  landings=$(( landings + 1 ))
  # The next piece, which a key may have moved off the centre meanwhile.
  cells=$now
  layer=$at
  layer_at=$(now_ms)
  news_at=0
  transcript+=("   (the player takes it that the piece landed at ${fitting[0]#*:})")
  return 1
}

# Drops the piece with Enter (and more keys after it, where given) and checks the landing.
drop_piece() {
  local what=$1 extra=${2:-}
  if ! quick "$what: Enter" "^Neu |^Spiel aus" eval "key Return $extra"; then
    lost "$what: no landing told; said: $(said_bar)"
    return 1
  fi
  land_check "$what" "$cells" "$(grep -E "^Neu |^Spiel aus" <<<"$last_said" | head -n1)"
}

# Plays the piece: each key's news heard, to the place the player thinks best; then where
# am I, then Enter and the landing.
play_piece() {
  local n=$1 k planned told
  while IFS=$'\t' read -r k planned told; do
    [ -n "$k" ] || continue
    play_key "piece $n: $k" "$k" || return 1
  done < <(pit_model plan "$pit" "$cells" "$layer")
  where_am_i "piece $n: where am I" || return 1
  drop_piece "piece $n"
}

# The game.
QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 GTK_MODULES= \
  step "start" "^Kein Spiel\." start_program
keys_told="Kein Spiel. Pfeiltasten schieben, Bild auf und Bild ab drehen, Enter lässt fallen, F2 startet ein neues Spiel, F3 hält an; auch in der Pause wirken alle Züge."
grep -qx "Grube, leer\." <<<"$last_said" || miss "start: the pit not named 'Grube, leer': $(said_bar)"
grep -qxF "$keys_told" <<<"$last_said" || miss "start: the keys not told as '$keys_told': $(said_bar)"
step "Tab" "" key Tab

quick "F2, new game" "^Neues Spiel, 5 mal 5 Felder, 11 Schichten\. $cells_re noch 10\.$" key F2 ||
  miss "F2: not the new game and its piece, falling 10; said: $(said_bar)"
new_piece "$(sed -En 's/^Neues Spiel, [^.]*\. (.*) noch 10\.$/\1/p' <<<"$last_said" | tail -n1)" "F2"
wait_quiet
if checking; then
  [ -n "$cells" ] || fail "F2: the new game and its piece not told; said: $(said_bar)"
  # After the new piece's news is heard: one column over, then a turn.
  sleep 1
  play_key "Left" Left
  wait_quiet
  play_key "Page Down, turn" Next
  wait_quiet
  step "F3, pause" "^Pause\.$" key F3
  step "F3, resume" "^Weiter\.$" key F3
  turned_layer=$layer
  # Sinking tells nothing.
  step "two seconds of sinking" "" sleep 2
  [ -z "$(told_lines)" ] || miss "sinking: told $(said_bar)"
  # Paused, where am I reads the piece lower than at the turn, though nothing told its sinking.
  if [ -n "$in_step" ]; then
    paused_layer=0
    timer_landing "the first piece, landed by the timer" || true
    [ "$paused_layer" -eq 0 ] || [ "$paused_layer" -gt "$turned_layer" ] ||
      miss "where am I: the piece in layer $paused_layer, no lower than where it was turned"
  fi
else
  # An older build, recorded: the same keys, each piece dropped where it comes.
  for k in Left Next; do step "$k" "" key "$k"; done
  step "F3, pause" "" key F3
  step "F3, resume" "" key F3
  step "two seconds of sinking" "" sleep 2
  step "where am I, after sinking" "" key KP_Enter
  in_step=
fi

# The game played until a layer has been filled and two pieces more have come, for at most 40
# pieces or two and a half minutes: this player fills one in about 15 pieces, and in 1,200
# games played out by the rules at level 2 it never needed more than 34. Then each piece is
# dropped where it comes, until the pit is full.
pieces=1
cleared_at=
started_play=$(now_ms)
while [ -n "$in_step" ] && [ "$game_over" = - ]; do
  pieces=$(( pieces + 1 ))
  if [ "$cleared" -gt 0 ] && [ -z "$cleared_at" ]; then cleared_at=$pieces; fi
  # Two pieces more after the first full layer, to hear where am I after it went.
  if [ -n "$cleared_at" ] && [ "$pieces" -gt $(( cleared_at + 2 )) ]; then break; fi
  [ "$pieces" -le 40 ] && [ $(( $(now_ms) - started_play )) -le 150000 ] || break
  # A piece with little room left to fall is dropped at once: the timer would land it
  # meanwhile. It sinks a layer each interval from where it was last known.
  sunk=$(( layer + ($(now_ms) - layer_at) / (1000 - landings) ))
  if [ "$(pit_model fall "$pit" "$cells" "$(( sunk < 11 ? sunk : 11 ))")" -lt 5 ]; then
    drop_piece "piece $pieces" || true
  elif [ "$timer_landings" -eq 0 ] && [ -z "$timer_tried" ] && [ "$pieces" -le 4 ]; then
    timer_landing "piece $pieces, landed by the timer" || true
  else
    play_piece "$pieces" || true
  fi
done
if checking; then
  [ "$timer_landings" -gt 0 ] || [ -n "$timer_tried" ] ||
    miss "no key came a few milliseconds before a landing by the timer: too late each time, or no piece lay where a move kept it lying"
  [ -z "$in_step" ] || [ "$cleared" -gt 0 ] || miss "no layer filled in $pieces pieces"
fi

# The rest of the game: each piece dropped where it comes. The drop that ends the game has a
# second Enter 100 ms behind it, as a hand gives it; the name prompt, up by then, must not
# take it.
prompt_up=
answered=
drop_from=$(size)
for drop in $(seq 1 40); do
  [ "$(visible_count)" -gt 1 ] && { prompt_up=1; break; }
  pieces=$(( pieces + 1 ))
  drop_from=$(size)
  if [ -z "$in_step" ]; then
    step "Enter, drop $drop" "" eval 'key Return; sleep 0.5'
  elif [ "$(pit_model fall "$pit" "$cells" 1)" -eq 0 ]; then
    # The piece lies in the top layer: this drop ends the game.
    quick "piece $pieces, the last: Enter, and Enter 100 ms later" "Spiel aus" key Return sleep 0.1 key Return || true
    land_check "piece $pieces, the last" "$cells" ""
    [ "$game_over" = aus ] || lost "piece $pieces, the last: the player's pit has room left"
    sleep 1
    if [ "$(visible_count)" -gt 1 ]; then
      prompt_up=1
    elif said "$drop_from" | grep -Eq "(, neu|Liste der Besten)\.$"; then
      miss "the second Enter, 100 ms after the one that ended the game, answered the name prompt: $(said "$drop_from" | tr '\n' '|')"
      answered=1
    fi
    break
  else
    drop_piece "piece $pieces, dropped" || true
  fi
done
if [ -z "$answered" ]; then
  for _ in $(seq 1 50); do [ "$(visible_count)" -gt 1 ] && { prompt_up=1; break; }; sleep 0.1; done
  [ -n "$prompt_up" ] || fail "no name prompt after the game; said: $(said "$drop_from" | tr '\n' '|')"
fi
# The prompt may come before Orca has said it: waited for from the last drop on.
wait_said "$drop_from" "^Spiel aus, [0-9]+ Punkte, Platz 1 der Besten\.$" "$patience" ||
  miss "prompt: the end, the score and the rank not told; said: $(said "$drop_from" | tr '\n' '|')"
wait_quiet
record "the name prompt"
score=$(said "$drop_from" | sed -n 's/^Spiel aus, \([0-9]*\) Punkte.*$/\1/p' | head -n1)
if [ -z "$answered" ]; then
  type_name() { xdotool type --delay 30 Erika; }
  step "name typed" "." type_name
  step "Enter, entry" "Erika" key Return
  [ "$(visible_count)" -eq 1 ] || miss "entry: the prompt still open after Enter"
  # The new row, as the prompt told its score, and with the name typed.
  grep -Eq "^${score:-none}, neu\.$" <<<"$last_said" || miss "the new row not told as new with ${score:-no} points"
  grep -Eq "^Erika\.$" <<<"$last_said" || miss "the new row not told with the name Erika"
fi
# The open list lies over the pit: Orca is told that the pit went out of sight. (A grep -q
# that stops early would end the reading of the log with SIGPIPE, a failure under pipefail.)
tail -c +$(( drop_from + 1 )) "$log" | tr -d '\r' |
  grep -E "object:state-changed:showing for \[filler \| Grube.*\(0, 0, " >/dev/null ||
  miss "entry: the pit covered by the list, Orca not told"

# Flat review's say all reads the window line by line, logged without a voice: each caption
# once and with its value, and nothing of the pit under the list.
review_from=$(size)
key KP_Add KP_Add
for _ in $(seq 1 $(( patience * 10 ))); do read_out "$review_from" | grep "^Level" >/dev/null && break; sleep 0.1; done
wait_quiet
transcript+=("== KP_Add twice, flat review's say all")
while IFS= read -r line; do transcript+=("   $line"); done < <(read_out "$review_from")
mark=$(size)
reviewed=$(read_out "$review_from" | tr '\n' '|')
if checking; then
  grep -Eq "(^|\|)Fallen lassen\|Punkte [0-9]+\|Zeit [0-9:]+\|Level [0-9]+\|" <<<"$reviewed" ||
    wrong+=("flat review: the captions not read once with their values: $reviewed")
  grep -Eq "Grube|Neu |Klotz" <<<"$reviewed" && wrong+=("flat review: the pit read under the list: $reviewed")
fi

# The game menu, with Alt held as a hand holds it: its items carry their keys.
menu_from=$(size)
xdotool keydown alt; sleep 0.3; xdotool key s; xdotool keyup alt
wait_said "$menu_from" "Neues Spiel" 30 || miss "menu: 'Neues Spiel' not read"
wait_quiet
record "Alt+S, the game menu"
said "$menu_from" | grep -Eq "Neues Spiel.*F2" || miss "menu: 'Neues Spiel' read without F2: $(said "$menu_from" | tr '\n' '|')"
step "Down, Pause" "Pause" key Down
grep -Eq "Pause.*F3" <<<"$last_said" || miss "menu: 'Pause' read without F3: $(said_bar)"
ORCA_TRANSCRIPT=${ORCA_TRANSCRIPT:-/dev/stdout}
printf '%s\n' "${transcript[@]}" >"$ORCA_TRANSCRIPT"

# Beenden.
key b
for _ in $(seq 1 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
[ ${#wrong[@]} -eq 0 ] || fail "Orca said the wrong things: $(printf '%s; ' "${wrong[@]}")"
echo "1 passed, 0 failed"
