#!/usr/bin/env bash
# Sixteen copies of the program on one settings file that already holds four results. Each
# copy plays a game to its end and the player's name is typed in; then the copies end and
# save, and the file must hold all twenty results, each once, in order, with the other lines
# kept. Cases:
#   together     all sixteen are ended by SIGTERM at the same moment.
#   one-stopped  one copy is stopped (SIGSTOP) in the middle of its save, holding the lock,
#                and the other fifteen are ended meanwhile: they must end, say on stderr why
#                they could not write the file, and lose nothing; after SIGCONT the stopped
#                copy finishes with its own result in the file, and after one more save (the
#                next save takes in what others had to leave beside the file) the file holds
#                every result.
# Usage: copies_save_together.sh <zanto3d> <case> [<stop_in_fsync library>]
set -euo pipefail
program=$1
case_name=$2
stop_library=${3:-}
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

# Every given copy ended by itself with status 0.
check_status() {
  local i
  for i in "$@"; do
    [ "$(cat "$work/copy$i/status")" = 0 ] || fail "copy $i exited with status $(cat "$work/copy$i/status")"
  done
}

# A process stopped by a signal shows the state T.
is_stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }

# True when the process holds a lock on the folder or on a file in it: a record or flock
# lock of its pid, or an open-file lock (shown without a pid) on a file it has open.
holds_lock_here() {
  local pid=$1 here_inodes open_inodes owner inode
  here_inodes=$(stat -c %i "$work" "$work"/* "$work"/.[!.]* 2>/dev/null | sort -u)
  open_inodes=$(stat -L -c %i /proc/"$pid"/fd/* 2>/dev/null | sort -u)
  while read -r owner inode; do
    grep -qxF "$inode" <<<"$here_inodes" || continue
    [ "$owner" = "$pid" ] || grep -qxF "$inode" <<<"$open_inodes" || continue
    return 0
  done < <(awk -v pid="$pid" '$2 != "->" && ($5 == pid || $5 == -1) { n = split($6, f, ":"); print $5, f[n] }' /proc/locks)
  return 1
}

# Starts, with no game, closes by SIGTERM: one save more.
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
  xvfb_stop
}

all=$(seq 1 "$copies")
case $case_name in
  together)
    for i in $all; do copy_start "$i" "$(player_name "$i")"; done
    copies_wait_ready "$copies" 240 || fail "the games did not all end"
    kill -TERM $(copies_pids $all)
    copies_wait_ended 60 $all || fail "copies still running after SIGTERM"
    check_status $all
    check_file
    ;;
  one-stopped)
    [ -f "$stop_library" ] || fail "no library to stop a save with"
    copy_start 1 "$(player_name 1)" LD_PRELOAD="$stop_library" ZANTO_STOP_AT_FSYNC_OF="$(player_name 1)" \
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    others=$(seq 2 "$copies")
    for i in $others; do copy_start "$i" "$(player_name "$i")"; done
    copies_wait_ready "$copies" 240 || fail "the games did not all end"
    stopped=$(copies_pids 1)
    kill -TERM "$stopped"
    for _ in $(seq 1 200); do is_stopped "$stopped" && break; sleep 0.05; done
    is_stopped "$stopped" || fail "copy 1 did not reach the sync of its save"
    holds_lock_here "$stopped" || fail "copy 1 is stopped in its save without holding a lock"
    kill -TERM $(copies_pids $others)
    copies_wait_ended 120 $others || fail "the others did not end while copy 1 held the lock"
    check_status $others
    for i in $others; do
      grep -qF "$ini" "$work/copy$i/stderr" || fail "copy $i said nothing on stderr about the file it could not lock"
    done
    is_stopped "$stopped" || fail "copy 1 went on before SIGCONT"
    kill -CONT "$stopped"
    copies_wait_ended 30 1 || fail "copy 1 did not end after SIGCONT"
    check_status 1
    grep -qx "slName[0-9]*=$(player_name 1)" <(tr -d '\r' < "$ini") || fail "copy 1 wrote the file without its own result"
    one_more_save
    check_file
    ;;
  *) fail "unknown case" ;;
esac
echo "$case_name: $copies copies, all twenty results in the file"
