#!/usr/bin/env bash
# Runs the fuzzer for a bounded time; any crash, hang (10 s per input) or mismatch fails.
# By hand, for longer: run_fuzz.sh build-asan/tests/fuzz/fuzz_settings CORPUS_DIR tests/fuzz/corpus 3600
set -euo pipefail
fuzzer=$1 corpus=$2 seeds=$3 seconds=$4
mkdir -p "$corpus"
# The target saves and loads a file per input; memory-backed files double the rate.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
artifacts=$(mktemp -d)
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$seeds" 2>&1 |
  grep -E '^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|stat::peak_rss|==[0-9]+==|mismatch|SUMMARY)' || true
status=${PIPESTATUS[0]}
echo "corpus: $(ls "$corpus" | wc -l) inputs"
if ls "$artifacts"/* >/dev/null 2>&1; then
  echo "findings kept in $artifacts:"; ls "$artifacts"
fi
exit "$status"
