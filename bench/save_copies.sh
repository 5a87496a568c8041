#!/usr/bin/env bash
# Measures many copies closing at the same moment, each with a result of its own: for each n
# in COPIES (16 and 64), n runs of save_driver play (Load, Started, Enter, Save, as the game's
# close does) on one settings file, held at a gate and let go together; the wall time from the
# gate to the end of the last copy, beside one copy alone. ROUNDS rounds (5), then the medians.
# Every round checks each copy: its entry kept, its close folded (or, with the lock held past
# the wait, waiting), and nothing else said on stderr; then a start shows exactly the best
# min(n, 20) results, and after one more close the file alone holds them, with nothing left
# beside it but its lock. A quick close that loses a result is no gain.
# The file lies in a folder under TMPDIR (/tmp), a disk; TMPDIR=/dev/shm measures memory.
# Run by hand: bench/save_copies.sh [build-release/tests/save/save_driver] (env COPIES, ROUNDS)
set -euo pipefail
driver=$(realpath "${1:-build-release/tests/save/save_driver}")
[ -x "$driver" ] || { echo "no save_driver at $driver" >&2; exit 2; }
read -r -a counts <<<"${COPIES:-16 64}"
rounds=${ROUNDS:-5}

# The rows a start must show once n copies entered 1001 .. 1000 + n: the best twenty.
expected_rows() {
  local n=$1 i
  for ((i = n; i >= 1 && i > n - 20; i--)); do echo "Spieler $i:$((1000 + i))"; done
}

fail() { echo "round $round, $n copies: $* (the folder is kept: $work)" >&2; exit 1; }

# One measurement: n copies let go together. Prints the milliseconds from the gate to the last
# end, and how many copies found the lock held past their wait.
measure() {
  local n=$1 i start last=0 ended waited=0 out
  work=$(mktemp -d "${TMPDIR:-/tmp}/save-copies-XXXXXX")
  local ini="$work/game/zanto3d.ini" gate="$work/gate"
  mkdir -m 700 "$work/game" "$work/copies"
  printf 'P1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\n' > "$ini"
  mkfifo "$gate"
  # Held open for writing until the copies go: each one's read of the gate ends with it.
  exec 3<>"$gate"
  for ((i = 1; i <= n; i++)); do
    (
      exec 3>&-
      exec 4<"$gate"
      touch "$work/copies/ready.$i"
      read -r _ <&4 || true
      "$driver" "$ini" play $((1000 + i)) "Spieler $i" >"$work/copies/out.$i" 2>"$work/copies/err.$i"
      date +%s%N >"$work/copies/ended.$i"
    ) &
  done
  while [ "$(find "$work/copies" -name 'ready.*' | wc -l)" -lt "$n" ]; do sleep 0.01; done
  start=$(date +%s%N)
  exec 3>&-
  wait
  for ((i = 1; i <= n; i++)); do
    ended=$(cat "$work/copies/ended.$i")
    [ "$ended" -gt "$last" ] && last=$ended
    out=$(tr '\n' ' ' <"$work/copies/out.$i")
    case "$out" in
      "kept folded ")
        [ ! -s "$work/copies/err.$i" ] || fail "copy $i said: $(cat "$work/copies/err.$i")" ;;
      "kept waiting ")
        waited=$((waited + 1))
        [ "$(grep -vc 'noch nicht zusammengeführt' "$work/copies/err.$i")" -eq 0 ] \
          || fail "copy $i waited and said: $(cat "$work/copies/err.$i")" ;;
      *) fail "copy $i answered '$out' and said: $(cat "$work/copies/err.$i")" ;;
    esac
  done
  [ "$("$driver" "$ini" rows)" = "$(expected_rows "$n")" ] || fail "a start shows $("$driver" "$ini" rows | tr '\n' ',')"
  [ "$("$driver" "$ini" close)" = folded ] || fail "the close after them did not fold"
  [ "$("$driver" "$ini" filerows)" = "$(expected_rows "$n")" ] || fail "the file holds $("$driver" "$ini" filerows | tr '\n' ',')"
  [ "$(ls -A "$work/game" | tr '\n' ' ')" = "zanto3d.ini zanto3d.ini.lock " ] || fail "left beside the file: $(ls -A "$work/game")"
  rm -rf "$work"
  echo "$(( (last - start) / 1000000 )) $waited"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times waits
for round in $(seq 1 "$rounds"); do
  line="round $round:"
  for n in 1 "${counts[@]}"; do
    measured=$(measure "$n")
    read -r ms waited <<<"$measured"
    times[$n]+="$ms "
    waits[$n]=$(( ${waits[$n]:-0} + waited ))
    line+="  $n: $ms ms"
    [ "$waited" -eq 0 ] || line+=" ($waited waited)"
  done
  echo "$line"
done

echo
printf '%-8s  %10s  %8s  %s\n' copies "ms (median of $rounds)" "per copy" "waited for the lock"
for n in 1 "${counts[@]}"; do
  t=$(tr ' ' '\n' <<<"${times[$n]}" | grep . | median)
  printf '%-8s  %10s  %8.1f  %d of %d\n' "$n" "$t" "$(awk -v t="$t" -v n="$n" 'BEGIN { print t / n }')" "${waits[$n]}" \
    $(( rounds * n ))
done
