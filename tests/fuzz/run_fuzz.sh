#!/usr/bin/env bash
# Runs the fuzzer for a bounded time, or until it has tried the given number of inputs; any
# crash, hang (10 s per input) or mismatch fails, and so does a run that tried fewer inputs.
# With several workers, each fuzzes on its own for the whole time and they share the corpus;
# the inputs tried are counted over all of them, and each worker's rate is shown.
# By hand, for longer: run_fuzz.sh build-asan/tests/fuzz/fuzz_settings CORPUS_DIR tests/fuzz/corpus 3600
set -euo pipefail
fuzzer=$(realpath "$1") seconds=$4 runs=${5:-} workers=${6:-1}
mkdir -p "$2"
corpus=$(realpath "$2") seeds=$(realpath "$3")
# Catching a use of a returned function's stack needs every frame on a heap-allocated stack of
# its own; the targets hand no pointers to their locals out, and without it they run faster.
# The rest of the sanitizers' checks stay as the preset sets them.
# Each allocation records where it was made; ten frames of that are enough to find a finding's
# cause, and recording thirty cost more than a tenth of the run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_stack_use_after_return=0:malloc_context_size=10"
# A target that saves and loads files runs faster on memory-backed files.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
artifacts=$(mktemp -d)
logs=$(mktemp -d)
# A real table with all twenty entries takes about 1.5 KB; four times that leaves room for
# every kind of line around it without spending the time on megabytes of the same.
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096
         -artifact_prefix="$artifacts/" -print_final_stats=1)
status=0
if [ "$workers" -gt 1 ]; then
  # The workers write fuzz-N.log into the current folder.
  (cd "$logs" && "$fuzzer" "${options[@]}" -jobs="$workers" -workers="$workers" "$corpus" "$seeds" \
     >"$logs/main.log" 2>&1) || status=$?
else
  "$fuzzer" "${options[@]}" "$corpus" "$seeds" >"$logs/fuzz-0.log" 2>&1 || status=$?
fi
executed=0
for log in "$logs"/fuzz-*.log; do
  grep -E '^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss|==[0-9]+==|mismatch|SUMMARY)' "$log" | sed "s|^|$(basename "$log" .log): |" || true
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  executed=$((executed + ${units:-0}))
done
rm -rf "$logs"
echo "inputs tried: $executed by $workers worker(s) in $seconds s"
echo "corpus: $(ls "$corpus" | wc -l) inputs"
if ls "$artifacts"/* >/dev/null 2>&1; then
  echo "findings kept in $artifacts:"; ls "$artifacts"
fi
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$runs" ] && [ "$executed" -lt "$runs" ]; then
  echo "only $executed of $runs inputs tried within $seconds s"
  exit 1
fi
exit 0
