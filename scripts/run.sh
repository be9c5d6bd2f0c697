#!/usr/bin/env bash
# Builds the programs and opens Warderlyn, or with --installer the installer, as scripts/open.sh
# says: on the simulated agent unless LOCAL_AGENT_URL is set, the installer on the built payload,
# under Xvfb with a screenshot when there is no display.
# usage: scripts/run.sh [--installer]
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the programs need to run; scripts/test.sh builds the tests and benchmarks.
scripts/build.sh warderlyn_programs
exec scripts/open.sh "$@"
