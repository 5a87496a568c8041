#!/usr/bin/env bash
# Measures, under Xvfb, the time from launching the program to its first painted frame and
# its resident memory right after start. Run by hand: bench/startup.sh [build/zanto3d] [runs]
set -euo pipefail
program=$(realpath "${1:-build/zanto3d}")
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/xvfb_session.sh"

work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
cp "$program" "$work/zanto3d"
xvfb_start

for run in $(seq 1 "$runs"); do
  rm -f "$work/zanto3d.ini" "$work/trace"
  start=$(date +%s%N)
  QT_LOGGING_RULES="zanto.startup.debug=true" QT_MESSAGE_PATTERN="%{category}: %{message}" \
    "$work/zanto3d" 2>"$work/trace" &
  pid=$!
  frame=
  for i in $(seq 1 2000); do
    if grep -q "^zanto.startup: first frame$" "$work/trace" 2>/dev/null; then frame=$(date +%s%N); break; fi
    sleep 0.001
  done
  sleep 0.5
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  if [ -z "$frame" ]; then echo "run $run: no first frame seen"; continue; fi
  printf 'run %d: first frame after %d ms, resident %d MB\n' "$run" \
    $(( (frame - start) / 1000000 )) $(( rss / 1024 ))
done
