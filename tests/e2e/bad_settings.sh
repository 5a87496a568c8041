#!/usr/bin/env bash
# The program meets a hostile settings file: it starts, plays a game, closes, writes a file
# that it can start from again, and keeps every line it did not understand, in order.
# Cases: random, empty, huge, out-of-range.
set -euo pipefail
program=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

e2e_workspace
fail_context=$case_name

ini="$work/zanto3d.ini"
case $case_name in
  random)
    # A NUL ends the text by design, so the bytes hold none: all of them must be read.
    head -c 65536 /dev/urandom | tr -d '\000' > "$ini" ;;
  empty)
    : > "$ini" ;;
  huge)
    for i in $(seq 1 2000); do printf 'Zeile%05d=%01000d\r\n' "$i" 0; done > "$ini"
    printf 'Speed=500\n' >> "$ini" ;;
  out-of-range)
    {
      printf 'FieldCount=100000\r\nDeep=-99999\r\nSpeed=-1\r\nP1Align=77\r\n'
      printf 'slScore1=99999999999\r\nslLevel1=4294967297\r\nslTime1=01:02:03\r\n'
      printf 'slName1=%s\r\n' "$(head -c 10000 /dev/zero | tr '\0' 'x')"
      printf 'slScore2=-2147483649\r\nslName2=Zweiter\r\n'
    } > "$ini" ;;
  *) fail "unknown case" ;;
esac
cp "$ini" "$work/before.ini"

cp "$program" "$work/zanto3d"
xvfb_start
start_program
# Whether the result ranks depends on what the file held; a prompt that does come is answered.
# Where none comes in a minute (out-of-range: the clock ticks every millisecond, and the keys
# queue behind the ticks), the file is still checked: that case is about what is read and
# kept, and a wait of three minutes would leave a loaded machine too little of its limit.
if play_until_prompt "$win" 60; then
  answer_prompt "$win" "Prüfer" || fail "name prompt did not close"
fi
kill -0 "$app_pid" 2>/dev/null || fail "program ended during the game"
close_from_menu "$win" || fail "program did not end cleanly"

[ -s "$ini" ] || fail "no settings file written"
# Lines the program does not own, as read (CR LF, CR or LF end a line): all kept, in order.
foreign_lines() {
  perl -0777 -ne '
    for my $line (split /\r\n|\r|\n/, $_, -1) {
      next if $line =~ /^(P1Align|FieldCount|Deep|Speed|sl(Score|Level|Time|Name)([1-9]|1[0-9]|20))=/i;
      print unpack("H*", $line), "\n";
    }' "$1" | sed '${/^$/d}'
}
diff <(foreign_lines "$work/before.ini") <(foreign_lines "$ini") >/dev/null ||
  fail "lines the program did not own were changed or lost"

# The written file starts the program again.
"$work/zanto3d" &
app_pid=$!
win=$(wait_for_window '^3d-Zanto win$') || fail "the program did not start from its own file"
close_from_menu "$win" || fail "second run did not end cleanly"
echo "$case_name: played, closed, foreign lines kept, file loads again"
