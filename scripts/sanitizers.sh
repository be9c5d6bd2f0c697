#!/usr/bin/env bash
# The invoke-message fuzzer under AddressSanitizer and UndefinedBehaviorSanitizer for a bounded
# time, and the concurrency tests of the transport and the worker pool under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${WARDERLYN_FUZZ_SECONDS:-60}

printf '\n==== fuzzing the invoke message reader (%ss, ASan + UBSan) ====\n' "$fuzz_seconds"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARDERLYN_PROGRAMS=OFF \
  -DWARDERLYN_TESTS=OFF -DWARDERLYN_FUZZ=ON -DWARDERLYN_SANITIZE=address,undefined >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target invoke_message_fuzz >/dev/null
mkdir -p build-fuzz/corpus
seeds=()
[ -d tests/native/fuzz/corpus ] && seeds=(tests/native/fuzz/corpus)
build-fuzz/invoke_message_fuzz -max_total_time="$fuzz_seconds" build-fuzz/corpus "${seeds[@]}" >build-fuzz/fuzz.log 2>&1 \
  || { tail -n 40 build-fuzz/fuzz.log; exit 1; }
tail -n 2 build-fuzz/fuzz.log

printf '\n==== transport and worker pool under ThreadSanitizer ====\n'
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARDERLYN_PROGRAMS=OFF \
  -DWARDERLYN_SANITIZE=thread >/dev/null
cmake --build build-tsan --parallel "$jobs" --target concurrency_tests >/dev/null
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  build-tsan/concurrency_tests --gtest_filter="${WARDERLYN_TSAN_FILTER:-HttpClient*:TransferLoop*:WorkerPool*}"
