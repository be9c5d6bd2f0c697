#!/usr/bin/env bash
# Formats the native sources (clang-format) and the interface, test and build scripts (Prettier)
# with the repository's configurations.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/native/*.cpp' 'tests/native/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' \
  | xargs -0 -r clang-format -i
git ls-files -z '*.ts' '*.mjs' '*.js' | xargs -0 -r ui/node_modules/.bin/prettier --log-level warn --write
