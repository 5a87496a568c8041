#!/usr/bin/env bash
# The program on a Wayland desktop, natively: under a headless weston with
# QT_QPA_PLATFORM=wayland and no X display it shows its first frame, ends on SIGTERM the normal
# way and writes its settings file.
set -euo pipefail
program=$1
source "$(dirname "$0")/preamble.sh"

work=$(mktemp -d)
weston_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A compositor of this test's own: its own runtime folder and socket, so that tests running
# at the same time, here or in other trees, never meet.
runtime=$work/runtime
mkdir -m 700 "$runtime"
socket=zanto3d-test-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --shell=kiosk-shell.so --socket="$socket" \
  --idle-time=0 --width=1024 --height=768 --log="$work/weston.log" &
weston_pid=$!
for i in $(seq 1 200); do [ -S "$runtime/$socket" ] && break; sleep 0.05; done
[ -S "$runtime/$socket" ] || { cat "$work/weston.log" >&2; fail "weston did not start"; }

cp "$program" "$work/zanto3d"
# A setting the program must carry through, so the file is known to be written, not kept.
printf 'Deep=12\r\n' > "$work/zanto3d.ini"
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  QT_LOGGING_RULES="zanto.startup.debug=true" QT_MESSAGE_PATTERN="%{category}: %{message}" \
  "$work/zanto3d" 2>"$work/stderr" &
app_pid=$!

for i in $(seq 1 400); do
  grep -q '^zanto.startup: first frame$' "$work/stderr" && break
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/stderr" >&2; fail "program ended before its first frame"; }
  sleep 0.05
done
grep -q '^zanto.startup: first frame$' "$work/stderr" || { cat "$work/stderr" >&2; fail "no first frame within 20 s"; }

kill -TERM "$app_pid"
for i in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "program did not end after SIGTERM"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "program exited with status $status"; }

text=$(tr -d '\r' < "$work/zanto3d.ini")
for line in P1Align=3 FieldCount=5 Deep=12 Speed=1000; do
  grep -qx "$line" <<<"$text" || fail "missing line: $line"
done
echo "Wayland: first frame shown, SIGTERM closed it, settings written"
