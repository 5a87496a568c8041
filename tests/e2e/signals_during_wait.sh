#!/usr/bin/env bash
# The real program, its game played and its name entered, is asked to end while another
# program holds the settings file's lock and never lets go; two more signals force the end
# during the wait. The result is left beside the file and said on stderr, and the next copy's
# save takes it in once.
# Usage: signals_during_wait.sh <zanto3d>
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"
source "$here/copies.sh"

e2e_workspace
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; copies_cleanup; e2e_cleanup' EXIT
ini="$work/zanto3d.ini"
fail_details() {
  copies_stderr
  ls -la "$work"
  [ -f "$ini" ] && tr -d "\r" < "$ini"
}

cp "$program" "$work/zanto3d"
mkdir "$work/config"
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
printf 'P1Align=3\r\nFieldCount=5\r\nDeep=8\r\nSpeed=1000\r\nslScore1=99999\r\nslName1=Alte Meisterin\r\nslTime1=01:02:03\r\nslLevel1=14\r\n' > "$ini"

copy_start 1 "Wartende"
copies_wait_ready 1 200 || fail "the game did not end"

# A lock of the kernel on the lock file that conflicts with the game's, held until killed.
python3 -c '
import fcntl, sys, time
lock = open(sys.argv[1], "a")
fcntl.lockf(lock, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(600)' "$ini.lock" > "$work/holder" &
holder=$!
for _ in $(seq 100); do grep -q held "$work/holder" 2>/dev/null && break; sleep 0.05; done
grep -q held "$work/holder" || fail "the lock was not taken"

pid=$(copies_pids 1)
kill -TERM "$pid"  # the close, whose save now waits for the lock
# The close has begun, and its save waits, once the program's main thread sleeps between its
# looks at the lock (an idle program waits in poll instead); from then on signals are counted.
closed=
for _ in $(seq 1 600); do
  grep -q nanosleep "/proc/$pid/wchan" 2>/dev/null && { closed=1; break; }
  sleep 0.01
done
[ -n "$closed" ] || fail "the save did not start waiting for the lock"
# Two more signals force the end; two sent at once may arrive as one, so they come until the
# program has ended.
for _ in $(seq 1 20); do
  kill -TERM "$pid" 2>/dev/null || break
  [ -e "$work/copy1/status" ] && break
  sleep 0.1
done
copies_wait_ended 30 1 || fail "the program did not end"
status=$(cat "$work/copy1/status")
[ "$status" -eq 143 ] || fail "ended with $status, not 143"
grep -q 'bereit und kommen mit dem nächsten Speichern' "$work/copy1/stderr" || fail "no word of where the result waits"
ls -A "$work" | grep -q '^\.zanto3d\.ini\.pending-' || fail "nothing left beside the file"
grep -q 'Wartende' "$ini" && fail "the result is in the file although the lock was held"

kill "$holder"; wait "$holder" 2>/dev/null || true; holder=
copy_start 2 "Naechste"
copies_wait_ready 2 200 || fail "the second game did not end"
kill -TERM "$(copies_pids 2)"
copies_wait_ended 30 2 || fail "the second program did not end"
[ "$(grep -c '=Wartende' "$ini" || true)" -eq 1 ] || fail "the waiting result is not in the file once"
[ "$(grep -c '=Naechste' "$ini" || true)" -eq 1 ] || fail "the second result is not in the file once"
ls -A "$work" | grep -q '^\.zanto3d\.ini\.' && fail "files left beside the settings file: $(ls -A "$work")"
echo "the result waited beside the file and reached it once"
