#!/usr/bin/env bash
# Measures the real program's save when many copies end at the same moment: COPIES copies
# (16) on one settings file that holds four results, each with a result of its own from a game
# played under Xvfb, ended by SIGTERM together; the wall time from the signal to the end of
# the last copy, beside the same for one copy alone. Several programs (this build's and an
# older one's) are measured in turns within each of ROUNDS rounds (5), and the medians are
# given as ratios to the first program's. Results missing from the file afterwards are
# counted too: a quick save that loses them is no gain.
# A program is a path, or a git revision of this repository, whose program is then built
# (Release) under build-bench/ and kept there for the next run.
# Run by hand: bench/save_copies.sh [build-release/zanto3d [36394f5 ...]] (env COPIES, ROUNDS)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/xvfb_session.sh"
source "$here/../tests/e2e/copies.sh"
[ $# -gt 0 ] || set -- build-release/zanto3d
copies=${COPIES:-16}
rounds=${ROUNDS:-5}

# The program of a git revision, built once.
program_of_revision() {
  local revision=$1 top commit folder
  top=$(git -C "$here" rev-parse --show-toplevel)
  commit=$(git -C "$top" rev-parse --short=12 "$revision^{commit}")
  folder="$top/build-bench/$commit"
  if [ ! -x "$folder/build/zanto3d" ]; then
    echo "building $revision ($commit) in $folder" >&2
    rm -rf "$folder"
    mkdir -p "$folder/source"
    git -C "$top" archive "$commit" | tar -x -C "$folder/source"
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$folder/source" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release -DZANTO_PACKAGE_ONLY=ON \
      "${launcher[@]}" >/dev/null
    cmake --build "$folder/build" --target zanto3d --parallel "$(nproc)" >/dev/null
  fi
  echo "$folder/build/zanto3d"
}

programs=()
for argument in "$@"; do
  if [ -f "$argument" ]; then programs+=("$(realpath "$argument")")
  else programs+=("$(program_of_revision "$argument")")
  fi
done

work=
trap '[ -n "$work" ] && { copies_cleanup; rm -rf "$work"; }' EXIT

# One measurement: n copies of the program, each with a result, ended together. Prints the
# milliseconds from the signal to the last end, and how many of the n results are missing.
measure() {
  local program=$1 n=$2 i start last=0 ended missing=0
  work=$(mktemp -d)
  mkdir -m 700 "$work/runtime"
  cp "$program" "$work/zanto3d"
  {
    printf 'P1Align=3\r\nFieldCount=5\r\nDeep=8\r\nSpeed=1000\r\n'
    for i in 1 2 3 4; do printf 'slScore%d=%d\r\nslName%d=Alt %d\r\nslTime%d=00:00:0%d\r\nslLevel%d=2\r\n' \
      "$i" $(( 5 - i )) "$i" "$i" "$i" "$i" "$i"; done
  } > "$work/zanto3d.ini"
  for i in $(seq 1 "$n"); do
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work" copy_start "$i" "Spieler $i"
  done
  copies_wait_ready "$n" 120 >&2 || { echo "copies did not reach their results" >&2; exit 1; }
  start=$(date +%s%N)
  kill -TERM $(copies_pids $(seq 1 "$n"))
  copies_wait_ended 120 $(seq 1 "$n") >&2 || exit 1
  for i in $(seq 1 "$n"); do
    ended=$(cat "$work/copy$i/ended")
    [ "$ended" -gt "$last" ] && last=$ended
    LC_ALL=C grep -qa "^slName[0-9]*=Spieler $i"$'\r'"\$" "$work/zanto3d.ini" || missing=$((missing + 1))
  done
  copies_cleanup
  rm -rf "$work"
  work=
  echo "$(( (last - start) / 1000000 )) $missing"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A alone together lost
for round in $(seq 1 "$rounds"); do
  for p in "${!programs[@]}"; do
    read -r ms_alone _ < <(measure "${programs[$p]}" 1)
    read -r ms_together missing < <(measure "${programs[$p]}" "$copies")
    alone[$p]+="$ms_alone "
    together[$p]+="$ms_together "
    lost[$p]=$(( ${lost[$p]:-0} + missing ))
    printf 'round %d  %s: 1 copy %s ms, %d copies %s ms, %d results lost\n' "$round" "${programs[$p]}" \
      "$ms_alone" "$copies" "$ms_together" "$missing"
  done
done

echo
printf '%-60s  %12s  %12s  %8s  %8s  %s\n' "program (median of $rounds rounds)" "1 copy ms" "$copies copies ms" \
  "ratio 1" "ratio $copies" "results lost"
base_alone=$(tr ' ' '\n' <<<"${alone[0]}" | grep . | median)
base_together=$(tr ' ' '\n' <<<"${together[0]}" | grep . | median)
for p in "${!programs[@]}"; do
  a=$(tr ' ' '\n' <<<"${alone[$p]}" | grep . | median)
  t=$(tr ' ' '\n' <<<"${together[$p]}" | grep . | median)
  printf '%-60s  %12s  %12s  %8.2f  %8.2f  %d of %d\n' "${programs[$p]}" "$a" "$t" \
    "$(awk -v x="$a" -v y="$base_alone" 'BEGIN { print x / y }')" \
    "$(awk -v x="$t" -v y="$base_together" 'BEGIN { print x / y }')" "${lost[$p]}" $(( rounds * copies ))
done
