#!/usr/bin/env bash
# Every libFuzzer target under AddressSanitizer and UndefinedBehaviorSanitizer for a bounded
# time, each from its seed corpus in the tree, then every concurrency test under ThreadSanitizer.
#
# usage: scripts/sanitizers.sh [build|run]   (no argument: both; the test command builds in the
# background while its other stages run, then runs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
phase=${1:-all}
# Seconds per target; the invoke message, which reaches every command, gets three times as long.
fuzz_seconds=${WARDERLYN_FUZZ_SECONDS:-5}

targets=()
for source in tests/native/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done

if [ "$phase" != run ]; then
  # -O1 with line tables only, as the sanitizers' own guides advise: reports keep their file and
  # line, and the two builds take far less time than with full debug information at -O2. Batches
  # of 24 sources instead of 8 take a third less processor time (their templates instantiated
  # fewer times); these builds run beside other work, where the processor time is what counts.
  batch=-DCMAKE_UNITY_BUILD_BATCH_SIZE=24
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARDERLYN_PROGRAMS=OFF "$batch" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DWARDERLYN_TESTS=OFF -DWARDERLYN_FUZZ=ON -DWARDERLYN_SANITIZE=address,undefined >/dev/null
  cmake --build build-fuzz --parallel "$jobs" --target "${targets[@]}" >/dev/null
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARDERLYN_PROGRAMS=OFF "$batch" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DWARDERLYN_SANITIZE=thread >/dev/null
  cmake --build build-tsan --parallel "$jobs" --target concurrency_tests >/dev/null
fi
[ "$phase" = build ] && exit 0

printf '\n==== fuzzing %s targets (ASan + UBSan), %s at a time ====\n' "${#targets[@]}" "$jobs"
# One target per core: each runs for its own time, so side by side they take the time of the longest.
fuzz() {
  local target=$1 seconds=$fuzz_seconds options=()
  [ "$target" = invoke_message_fuzz ] && seconds=$((fuzz_seconds * 3))
  [ -f "tests/native/fuzz/$target.dict" ] && options+=("-dict=$root/tests/native/fuzz/$target.dict")
  # Archives carry disk images, whose smallest form is tens of kilobytes.
  [ "$target" = archive_extract_fuzz ] && options+=(-max_len=80000)
  mkdir -p "build-fuzz/corpus/$target"
  if (cd build-fuzz && "./$target" -max_total_time="$seconds" "${options[@]}" \
    "corpus/$target" "$root/tests/native/fuzz/corpus/$target" >"$target.log" 2>&1); then
    printf '%s (%ss): %s\n' "$target" "$seconds" "$(grep -E '^Done' "build-fuzz/$target.log" || tail -n 1 "build-fuzz/$target.log")"
  else
    printf '%s (%ss): failed\n' "$target" "$seconds"
    tail -n 40 "build-fuzz/$target.log"
    return 1
  fi
}
# The longest first, so it does not end up alone at the end.
ordered=(invoke_message_fuzz)
for target in "${targets[@]}"; do [ "$target" = invoke_message_fuzz ] || ordered+=("$target"); done
pids=()
failed=0
for target in "${ordered[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz "$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || exit 1

printf '\n==== concurrency tests under ThreadSanitizer ====\n'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/native/tsan_suppressions.txt" \
  build-tsan/concurrency_tests --gtest_filter="${WARDERLYN_TSAN_FILTER:-*}"
