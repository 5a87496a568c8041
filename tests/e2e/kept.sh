# Where an entered result is on the disk, judged from outside. Sourced after xvfb_session.sh,
# not run; needs $work (e2e_workspace), $ini (the settings file beside $work/zanto3d) and
# $driver (save_driver, which reads the files as a start of the program does).

# The records waiting beside the settings file, one name a line.
records_beside() { ls -A "$work" | grep '^\.zanto3d\.ini\.rec-' || true; }

# The result of the given name is a record: a start shows it once, the file alone does not
# hold it, and a record beside the file does. Sets kept_score to the score a start shows.
expect_kept_as_record() {
  local name=$1 rows hits
  rows=$("$driver" "$ini" rows) || fail "save_driver could not read what a start shows"
  hits=$(grep -cxE -- "$name:[0-9]+" <<<"$rows" || true)
  [ "$hits" -eq 1 ] || fail "a start shows \"$name\" $hits times: $(tr '\n' ' ' <<<"$rows")"
  kept_score=$(grep -xE -- "$name:[0-9]+" <<<"$rows" | cut -d: -f2)
  grep -qxF 'Alte Meisterin:99999' <<<"$rows" || fail "a start no longer shows the old entry"
  rows=$("$driver" "$ini" filerows) || fail "save_driver could not read the file"
  grep -qF -- "$name:" <<<"$rows" && fail "the file itself holds \"$name\": it was folded"
  local record found=
  for record in $(records_beside); do
    grep -qF -- "$name" "$work/$record" && found=$record
  done
  [ -n "$found" ] || fail "no record beside the file holds \"$name\""
}

# The next start of the real program, closed from the menu, takes the waiting records into the
# file: there the result is once with the score shown before, nothing is left beside it, and
# that start said nothing on stderr.
expect_folded_by_next_start() {
  local name=$1 score=$2 rows hits
  [ -n "${XVFB_PID:-}" ] || xvfb_start
  "$work/zanto3d" 2>"$work/next.stderr" &
  app_pid=$!
  win=$(wait_for_window '^3d-Zanto win$') || fail "the next start showed no window"
  close_from_menu "$win" || fail "the next start did not end cleanly after Beenden"
  [ -s "$work/next.stderr" ] && fail "the next start said on stderr: $(head -n1 "$work/next.stderr")"
  rows=$("$driver" "$ini" filerows) || fail "save_driver could not read the file"
  hits=$(grep -cxF -- "$name:$score" <<<"$rows" || true)
  [ "$hits" -eq 1 ] || fail "the file holds \"$name:$score\" $hits times after the next close: $(tr '\n' ' ' <<<"$rows")"
  grep -qxF 'Alte Meisterin:99999' <<<"$rows" || fail "the old entry is gone from the file"
  local left
  left=$(ls -A "$work" | grep '^\.zanto3d\.ini\.' || true)
  [ -z "$left" ] || fail "left beside the file after the next close: $(tr '\n' ' ' <<<"$left")"
}

# A settings file with one old result and the smallest pit, so a game ends after a few drops.
small_pit_file() {
  printf 'P1Align=3\r\nFieldCount=3\r\nDeep=8\r\nSpeed=1000\r\nslScore1=99999\r\nslName1=Alte Meisterin\r\n'
  printf 'slTime1=01:02:03\r\nslLevel1=14\r\n'
}

# The program copied into $work with the small pit's file beside it, its own config and
# runtime folders; sets ini and what a failure shows.
game_folder() {
  fail_context=$case_name
  ini="$work/zanto3d.ini"
  fail_details() {
    ls -la "$work"
    [ -f "$ini" ] && tr -d '\r' < "$ini"
    [ -s "$work/stderr" ] && head -20 "$work/stderr"
  }
  cp "$program" "$work/zanto3d"
  mkdir "$work/config"
  export XDG_CONFIG_HOME="$work/config"
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
  small_pit_file > "$ini"
}

# The program started on a fresh Xvfb, its game played to the prompt and the name given: sets
# win and app_pid.
play_and_enter() {
  local name=$1
  xvfb_start
  "$work/zanto3d" 2>"$work/stderr" &
  app_pid=$!
  win=$(wait_for_window '^3d-Zanto win$') || fail "main window did not appear"
  play_until_prompt "$win" || fail "no name prompt during the game"
  answer_prompt "$win" "$name" || fail "name prompt did not close"
}
