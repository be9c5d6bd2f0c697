#!/usr/bin/env bash
# Installs what is missing, then builds into build/: everything (both programs with their
# interface, the tool stand-ins, the payload, the tests and the benchmarks), or only the targets
# named.
# usage: scripts/build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" ${1:+--target "$@"}
