#!/usr/bin/env bash
# Runs the fuzzer for a bounded time, or until it has tried the given number of inputs; any
# crash, hang (10 s per input) or mismatch fails, and so does a run that tried fewer inputs.
# By hand, for longer: run_fuzz.sh build-asan/tests/fuzz/fuzz_settings CORPUS_DIR tests/fuzz/corpus 3600
set -euo pipefail
fuzzer=$1 corpus=$2 seeds=$3 seconds=$4 runs=${5:-}
mkdir -p "$corpus"
# A target that saves and loads files runs faster on memory-backed files.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
artifacts=$(mktemp -d)
log=$(mktemp)
limits=(-max_total_time="$seconds")
[ -n "$runs" ] && limits+=(-runs="$runs")
status=0
"$fuzzer" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$seeds" >"$log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss|==[0-9]+==|mismatch|SUMMARY)' "$log" || true
executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rm -f "$log"
echo "corpus: $(ls "$corpus" | wc -l) inputs"
if ls "$artifacts"/* >/dev/null 2>&1; then
  echo "findings kept in $artifacts:"; ls "$artifacts"
fi
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$runs" ] && [ "${executed:-0}" -lt "$runs" ]; then
  echo "only ${executed:-0} of $runs inputs tried within $seconds s"
  exit 1
fi
exit 0
