#!/usr/bin/env bash
# Sixteen copies of the program on one settings file that already holds four results. Each
# copy plays a game to its end and the player's name is typed in; then the copies close and
# fold. After all have closed, a start shows all twenty results, and the file, after one more
# close at the latest, holds them each once, in order, with the other lines kept. Every copy's
# stderr is clean or says only that its records wait. Cases:
#   together          all sixteen are ended by SIGTERM at the same moment.
#   one-stopped       one copy, closed by Ctrl+Q, is stopped (SIGSTOP) in the middle of its
#                     fold, holding the lock, and the other fifteen are ended meanwhile: they
#                     end, each saying on stderr that its records wait, and lose nothing;
#                     after SIGCONT the stopped copy's fold goes on and leaves the file with
#                     every result, the records of the others among them.
#   one-stopped-hung  as one-stopped, but the stopped copy was closed by SIGTERM and stays
#                     stopped longer than a close may take after a signal: after SIGCONT it
#                     ends at once with 143, its result still a record that the next close
#                     folds with the others.
# Usage: copies_save_together.sh <zanto3d> <save_driver> <case> [<stop_in_fsync library>]
set -euo pipefail
program=$1
driver=$2
case_name=$3
stop_library=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"
source "$here/copies.sh"

copies=16
e2e_workspace
trap 'copies_cleanup; e2e_cleanup' EXIT
ini="$work/zanto3d.ini"
fail_context=$case_name
fail_details() {
  copies_stderr
  [ -f "$ini" ] && { echo "--- $ini:"; tr -d '\r' < "$ini"; }
}

cp "$program" "$work/zanto3d"
# Should the program ever look for its file in the per-user folder, it finds an empty one
# here rather than the developer's.
mkdir "$work/config"
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# Four old results. Sixteen new ones and these four are exactly the twenty the table holds,
# so every one of them must be there at the end whatever the games score.
old_entries=(
  "99999|Alte Meisterin|01:02:03|14"
  "3|Altes Eisen|00:00:09|2"
  "2|Zweiter Versuch|00:00:08|2"
  "1|Erster Versuch|00:00:07|2"
)
foreign_line='; von Hand: bitte nicht löschen'
{
  printf 'P1Align=3\r\nFieldCount=5\r\n%s\r\nDeep=8\r\nSpeed=1000\r\n' "$foreign_line"
  rank=0
  for entry in "${old_entries[@]}"; do
    rank=$((rank + 1))
    IFS='|' read -r s n t l <<<"$entry"
    printf 'slScore%d=%s\r\nslName%d=%s\r\nslTime%d=%s\r\nslLevel%d=%s\r\n' \
      "$rank" "$s" "$rank" "$n" "$rank" "$t" "$rank" "$l"
  done
} > "$ini"

player_name() { printf 'Spieler %02d' "$1"; }

# The table in the file: twenty complete ranks in order, every old entry whole, every new
# name once, and the lines that are not results each once.
check_file() {
  [ -f "$ini" ] || fail "no settings file"
  local text rank s n t l previous= names=() entry expected
  text=$(tr -d '\r' < "$ini")
  value() { grep -m1 "^$1=" <<<"$text" | cut -d= -f2- || true; }
  local stray
  stray=$(grep -E '^sl(Score|Name|Time|Level)[0-9]+=' <<<"$text" | sed -E 's/^sl[A-Za-z]+([0-9]+)=.*/\1/' \
    | awk '$1 < 1 || $1 > 20' | head -n1 || true)
  [ -z "$stray" ] || fail "an entry at rank $stray"
  local duplicate
  duplicate=$(cut -d= -f1 <<<"$text" | grep -E '^sl' | sort | uniq -d | head -n1 || true)
  [ -z "$duplicate" ] || fail "key $duplicate twice"
  declare -A at
  for rank in $(seq 1 20); do
    s=$(value "slScore$rank"); n=$(value "slName$rank"); t=$(value "slTime$rank"); l=$(value "slLevel$rank")
    [[ $s =~ ^[0-9]+$ ]] || fail "rank $rank has no score"
    [ -n "$n" ] || fail "rank $rank has no name"
    [[ $t =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] || fail "rank $rank has no time"
    [[ $l =~ ^[0-9]+$ ]] || fail "rank $rank has no level"
    [ -z "$previous" ] || [ "$s" -le "$previous" ] || fail "rank $rank scores $s, more than rank $((rank - 1))"
    previous=$s
    at["$s|$n|$t|$l"]=$rank
    names+=("$n")
  done
  for entry in "${old_entries[@]}"; do
    [ -n "${at[$entry]:-}" ] || fail "old entry lost or changed: $entry"
  done
  expected=$( { for entry in "${old_entries[@]}"; do cut -d'|' -f2 <<<"$entry"; done
                for i in $(seq 1 "$copies"); do player_name "$i"; echo; done; } | sort)
  [ "$(printf '%s\n' "${names[@]}" | sort)" = "$expected" ] \
    || fail "names in the table differ: $(diff <(printf '%s\n' "${names[@]}" | sort) <(echo "$expected") | tr '\n' ' ')"
  local line
  for line in P1Align=3 FieldCount=5 Deep=8 Speed=1000 "$foreign_line"; do
    [ "$(grep -cxF -- "$line" <<<"$text")" -eq 1 ] || fail "line not there once: $line"
  done
}

# Every given copy ended with the status given first.
check_status() {
  local expected=$1 i
  shift
  for i in "$@"; do
    [ "$(cat "$work/copy$i/status")" = "$expected" ] \
      || fail "copy $i exited with status $(cat "$work/copy$i/status"), not $expected"
  done
}

# What the given copies said on stderr: with "waited" every one said that its records wait and
# nothing else; with "clean" or "clean-or-waited" as its name says. Prints how many waited.
check_stderr() {
  local kind=$1 i said other waited=0
  shift
  for i in "$@"; do
    said=$(grep -c 'noch nicht zusammengeführt' "$work/copy$i/stderr" || true)
    other=$(grep -v '^3d-Zanto: Einstellungen noch nicht zusammengeführt: ' "$work/copy$i/stderr" | head -n1 || true)
    [ -z "$other" ] || fail "copy $i said on stderr: $other"
    case $kind in
      waited) [ "$said" -gt 0 ] || fail "copy $i said nothing of its records waiting" ;;
      clean) [ "$said" -eq 0 ] || fail "copy $i says its records wait" ;;
    esac
    [ "$said" -gt 0 ] && waited=$((waited + 1))
  done
  echo "$waited"
}

# What a start shows: the twenty results, each name once.
check_shown() {
  local rows expected
  rows=$("$driver" "$ini" rows) || fail "save_driver could not read what a start shows"
  expected=$( { for entry in "${old_entries[@]}"; do cut -d'|' -f2 <<<"$entry"; done
                for i in $(seq 1 "$copies"); do player_name "$i"; echo; done; } | sort)
  [ "$(sed 's/:[0-9]*$//' <<<"$rows" | sort)" = "$expected" ] \
    || fail "a start shows other names: $(diff <(sed 's/:[0-9]*$//' <<<"$rows" | sort) <(echo "$expected") | tr '\n' ' ')"
}

# Nothing is left beside the file: no record, no file half written, no journal.
check_nothing_beside() {
  local left
  left=$(ls -A "$work" | grep '^\.zanto3d\.ini\.' || true)
  [ -z "$left" ] || fail "left beside the file: $(tr '\n' ' ' <<<"$left")"
}

# A process stopped by a signal shows the state T.
is_stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }

# True when the process has the fold's lock file open and an open-file write lock is on it
# (shown without a pid): while the others sit idle, that lock is the process's own.
holds_fold_lock() {
  local pid=$1 inode open_inodes
  inode=$(stat -c %i "$ini.lock" 2>/dev/null) || return 1
  open_inodes=$(stat -L -c %i /proc/"$pid"/fd/* 2>/dev/null || true)
  grep -qxF "$inode" <<<"$open_inodes" || return 1
  awk -v inode="$inode" '$2 == "OFDLCK" && $4 == "WRITE" { n = split($6, f, ":"); if (f[n] == inode) found = 1 }
                         END { exit !found }' /proc/locks
}

# Starts, with no game, closes by SIGTERM: one fold more.
one_more_save() {
  xvfb_start
  "$work/zanto3d" 2>"$work/last.stderr" &
  app_pid=$!
  wait_for_window '^3d-Zanto win$' >/dev/null || fail "last copy did not start"
  kill -TERM "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 0 ] || fail "last copy exited with status $status"
  [ -s "$work/last.stderr" ] && fail "last copy said on stderr: $(head -n1 "$work/last.stderr")"
  xvfb_stop
}

# Copy 1 is stopped in its fold, at the sync of the table it writes (the only file that
# holds the hand-written line), having closed in the way given; the others are ended by
# SIGTERM meanwhile and must end, each leaving its records to wait.
stop_one_in_its_fold() {
  local close_by=$1
  [ -f "$stop_library" ] || fail "no library to stop a fold with"
  copy_start 1 "$(player_name 1)" LD_PRELOAD="$stop_library" ZANTO_STOP_AT_FSYNC_OF="${foreign_line%%ö*}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  others=$(seq 2 "$copies")
  for i in $others; do copy_start "$i" "$(player_name "$i")"; done
  copies_wait_ready "$copies" 240 || fail "the games did not all end"
  stopped=$(copies_pids 1)
  case $close_by in
    menu) copy_close_from_menu 1 ;;
    signal) kill -TERM "$stopped" ;;
  esac
  for _ in $(seq 1 200); do is_stopped "$stopped" && break; sleep 0.05; done
  is_stopped "$stopped" || fail "copy 1 did not reach the sync of its fold"
  # Stopped in the fold, so past the signal's handling: any time a signal gives is counted.
  stopped_at=$(date +%s%N)
  holds_fold_lock "$stopped" || fail "copy 1 is stopped in its fold without holding the lock"
  kill -TERM $(copies_pids $others)
  copies_wait_ended 120 $others || fail "the others did not end while copy 1 held the lock"
  check_status 0 $others
  check_stderr waited $others >/dev/null
  is_stopped "$stopped" || fail "copy 1 went on before SIGCONT"
}

all=$(seq 1 "$copies")
case $case_name in
  together)
    for i in $all; do copy_start "$i" "$(player_name "$i")"; done
    copies_wait_ready "$copies" 240 || fail "the games did not all end"
    kill -TERM $(copies_pids $all)
    copies_wait_ended 60 $all || fail "copies still running after SIGTERM"
    check_status 0 $all
    waited=$(check_stderr clean-or-waited $all)
    check_shown
    # Where no copy had to leave its records, the file alone holds every result already.
    if [ "$waited" -eq 0 ]; then
      check_file
      check_nothing_beside
    fi
    one_more_save
    ;;
  one-stopped)
    stop_one_in_its_fold menu
    check_shown
    kill -CONT "$stopped"
    copies_wait_ended 30 1 || fail "copy 1 did not end after SIGCONT"
    check_status 0 1
    check_stderr clean 1 >/dev/null
    # Its fold read the records of all sixteen before it stopped, and took them all in.
    check_file
    check_nothing_beside
    one_more_save
    ;;
  one-stopped-hung)
    stop_one_in_its_fold signal
    check_shown
    # A close may take 5 s after the signal; held longer, it is a hung one.
    while [ $(( ($(date +%s%N) - stopped_at) / 1000000 )) -lt 5500 ]; do sleep 0.1; done
    kill -CONT "$stopped"
    copies_wait_ended 5 1 || fail "copy 1 did not end at once after SIGCONT"
    check_status 143 1
    check_stderr clean 1 >/dev/null
    check_shown
    one_more_save
    ;;
  *) fail "unknown case" ;;
esac
check_file
check_nothing_beside
echo "$case_name: $copies copies, all twenty results in the file"
