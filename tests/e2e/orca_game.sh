#!/usr/bin/env bash
# One whole game with the real screen reader: Orca reads the real program under X11 with a
# window manager, on buses of the test's own, speaking German to speech-dispatcher's dummy
# output. Its debug log is what it said; each step waits for what it must say and keeps all
# it said in a transcript ($ORCA_TRANSCRIPT, else on standard output).
#   orca_game.sh PROGRAM [record]   record: no checks, only the transcript (an older build)
set -euo pipefail
program=$1
mode=${2:-check}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"
source "$here/reader_buses.sh"

e2e_workspace
orca_pid=
orca_cleanup() {
  [ -n "$orca_pid" ] && kill "$orca_pid" 2>/dev/null && wait "$orca_pid" 2>/dev/null
  [ -f "$work/run/speech-dispatcher/pid/speech-dispatcher.pid" ] &&
    kill "$(cat "$work/run/speech-dispatcher/pid/speech-dispatcher.pid")" 2>/dev/null
  reader_buses_stop
  e2e_cleanup
}
trap orca_cleanup EXIT

# Everything Orca and speech-dispatcher keep is the test's: settings, sockets, the locale.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
DefaultLanguage "de"
AudioOutputMethod "libao"
CONF
mkdir -p "$work/locale"
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2>/dev/null || [ -d "$work/locale/de_DE.UTF-8" ] ||
  fail "no German locale could be made"
export LOCPATH=$work/locale LANG=de_DE.UTF-8 LANGUAGE=de LC_ALL=de_DE.UTF-8

cp "$program" "$work/zanto3d"
xvfb_start
wm_start
reader_buses_start

# Orca writes its log through a buffer; on a terminal it writes each line at once.
log=$work/orca.log
script -qfc "orca --debug --debug-file /dev/stdout" "$log" >/dev/null 2>&1 &
orca_pid=$!
# What Orca spoke since the offset, a line each, without the voice's settings after it.
said() {
  tr -d '\r' <"$log" | tail -c +$(( $1 + 1 )) |
    sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' *{'established'.*$/\1/p"
}
size() { stat -c %s "$log" 2>/dev/null || echo 0; }
# Waits up to the seconds given for a spoken line matching the pattern since the offset.
wait_said() {
  local from=$1 pattern=$2 limit=${3:-60} end
  end=$(( $(date +%s) + limit ))
  while [ "$(date +%s)" -lt "$end" ]; do
    said "$from" | grep -E -- "$pattern" >/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# How many lines Orca has spoken so far.
spoken() { tr -d '\r' <"$log" | grep -c "SPEECH OUTPUT: " || true; }
# Until Orca has spoken nothing new for a second, at most ten. Not the log's size: Orca logs
# a trace each time it fails on a changed description, once a second while a piece sinks.
wait_quiet() {
  local last now i
  last=$(spoken)
  for i in $(seq 1 100); do
    sleep 0.1
    [ $(( i % 10 )) -eq 0 ] || continue
    now=$(spoken)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}

wait_said 0 . 120 || fail "Orca said nothing at its start"
wait_quiet

transcript=()
wrong=()
# How long a step waits for what it must say; an older build, recorded, says most of it never.
patience=60
[ "$mode" = check ] || patience=5
# step NAME PATTERN ACTION...: runs the action, waits for Orca to say the pattern, records all it said.
step() {
  local name=$1 pattern=$2 from
  shift 2
  from=$(size)
  "$@"
  if [ -n "$pattern" ] && ! wait_said "$from" "$pattern" "$patience"; then
    [ "$mode" = check ] && wrong+=("$name: nothing like /$pattern/")
  fi
  wait_quiet
  transcript+=("== $name")
  local line
  while IFS= read -r line; do transcript+=("   $line"); done < <(said "$from")
  last_said=$(said "$from")
}
key() { xdotool key --clearmodifiers "$@"; }

QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 GTK_MODULES= \
  step "start" "Grube, leer.*|Kein Spiel" start_program
step "Tab" "" key Tab
# What happens is told as the focus moving between the pit's two items, each saying the news.
piece="Klotz [A-E][1-5]( [A-E][1-5])*, Schicht [0-9]+ von 11, (fällt noch [0-9]+|liegt auf)\."
step "F2, new game" "^Neues Spiel, 5 mal 5 Felder, 11 Schichten\. Klotz [B-D][1-5]( [A-E][1-5])*, Schicht 1 von 11" key F2
# One column to the left: every cell's letter one lower.
cells=$(printf '%s\n' "$last_said" | sed -n 's/^Neues Spiel.* Klotz \([A-E1-5 ]*\),.*$/\1/p' | tail -n1)
step "left" "^Klotz $(printf '%s' "${cells:-?}" | tr BCDE ABCD), Schicht" key Left
# A turn may leave the cells as they are (a single cube): then it tells nothing.
step "Page Down, turn" "" key Next
printf '%s\n' "$last_said" | grep -v '^$' | grep -Evq "^($piece|Bild ab )$" && [ "$mode" = check ] &&
  wrong+=("turn: not the new position: $last_said")
step "F3, pause" "^Pause\.$" key F3
step "F3, resume" "^Weiter\.$" key F3
# Sinking tells nothing; only a landing would.
step "three seconds of sinking" "" sleep 3
printf '%s\n' "$last_said" | grep -v '^$' | grep -Evq "^Gelandet in Schicht" && [ "$mode" = check ] &&
  wrong+=("sinking: told $last_said")
# Where am I (KP_Enter in Orca's desktop layout, NumLock off as Xvfb starts) reads the piece
# where it is now, lower than at the turn, although nothing told its sinking.
turned=$(printf '%s\n' "${transcript[@]}" | sed -n 's/^ *Klotz .*, Schicht \([0-9]*\) von 11.*$/\1/p' | tail -n1)
step "where am I, after sinking" "^Klotz .*, Schicht [0-9]+ von 11" key KP_Enter
now=$(printf '%s\n' "$last_said" | sed -n 's/^Klotz .*, Schicht \([0-9]*\) von 11.*$/\1/p' | tail -n1)
[ "${now:-0}" -gt "${turned:-99}" ] || { [ "$mode" = check ] && wrong+=("where am I: layer ${now:-none}, at the turn ${turned:-none}"); }
# A drop ends in a landing told once, with the next piece, or in the name prompt.
landing="^Gelandet in Schicht [0-9]+\. (Schicht [0-9]+ voll, [0-9]+ Punkte\. )?(Level [0-9]+\. )?$piece$"
landed_or_prompt() {
  local i
  for i in $(seq 1 $(( patience * 10 ))); do
    [ "$(visible_count)" -gt 1 ] && return 0
    said "$drop_from" | grep -E -- "$landing" >/dev/null && return 0
    sleep 0.1
  done
}
prompt_up=
for drop in $(seq 1 40); do
  drop_from=$(size)
  step "Enter, drop $drop" "" eval 'key Return; landed_or_prompt'
  if [ "$(visible_count)" -gt 1 ]; then prompt_up=1; break; fi
  [ "$(printf '%s\n' "$last_said" | grep -Ec -- "$landing")" = 1 ] ||
    { [ "$mode" = check ] && wrong+=("drop $drop: told $(printf '%s|' "$last_said")"); }
done
[ -n "$prompt_up" ] || fail "no name prompt after 40 drops"
# The prompt may come before Orca has said it: waited for from the last drop on.
wait_said "$drop_from" "^Spiel aus, [0-9]+ Punkte, Platz 1 der Besten\.$" "$patience" ||
  { [ "$mode" = check ] && wrong+=("prompt: the end, the score and the rank not told"); }
wait_quiet
transcript+=("== name prompt, from the last drop on")
while IFS= read -r line; do transcript+=("   $line"); done < <(said "$drop_from")
type_name() { xdotool type --delay 30 Erika; }
step "name typed" "." type_name
entry_from=$(size)
step "Enter, entry" "Erika" key Return
# The open list lies over the pit: Orca is told that the pit went out of sight. (A grep -q
# that stops early would end the reading of the log with SIGPIPE, a failure under pipefail.)
tail -c +$(( entry_from + 1 )) "$log" | tr -d '\r' |
  grep -E "object:state-changed:showing for \[filler \| Grube.*\(0, 0, " >/dev/null ||
  { [ "$mode" = check ] && wrong+=("entry: the pit covered by the list, Orca not told"); }
# The new row's score, as the prompt told it.
score=$(said "$drop_from" | sed -n 's/^Spiel aus, \([0-9]*\) Punkte.*$/\1/p' | head -n1)
printf '%s\n' "$last_said" | grep -Eq "^${score:-none}, neu\.$" || { [ "$mode" = check ] && wrong+=("the new row not told as new"); }
# Flat review's say all reads the window line by line, logged without a voice: each caption
# once and with its value, and nothing of the pit under the list.
read_out() { tail -c +$(( $1 + 1 )) "$log" | tr -d '\r' | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)'None$/\1/p"; }
review_from=$(size)
key KP_Add KP_Add
for _ in $(seq 1 $(( patience * 10 ))); do read_out "$review_from" | grep "^Level" >/dev/null && break; sleep 0.1; done
wait_quiet
transcript+=("== KP_Add twice, flat review's say all")
while IFS= read -r line; do transcript+=("   $line"); done < <(read_out "$review_from")
reviewed=$(read_out "$review_from" | tr '\n' '|')
if [ "$mode" = check ]; then
  printf '%s' "$reviewed" | grep -Eq "(^|\|)Fallen lassen\|Punkte [0-9]+\|Zeit [0-9:]+\|Level [0-9]+\|" ||
    wrong+=("flat review: the captions not read once with their values: $reviewed")
  printf '%s' "$reviewed" | grep -Eq "Grube|Gelandet" && wrong+=("flat review: the pit read under the list: $reviewed")
fi
ORCA_TRANSCRIPT=${ORCA_TRANSCRIPT:-/dev/stdout}
printf '%s\n' "${transcript[@]}" >"$ORCA_TRANSCRIPT"

# Spiel, Beenden, with Alt held as a hand holds it.
xdotool keydown alt; sleep 0.3; xdotool key s; xdotool keyup alt
wait_said "$(size)" "Beenden|Spiel" 30 || true
key b
for _ in $(seq 1 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
[ ${#wrong[@]} -eq 0 ] || fail "Orca said the wrong things: $(printf '%s; ' "${wrong[@]}")"
echo "1 passed, 0 failed"
