#!/usr/bin/env bash
# Checks the include levels of the native sources: a file in src/ includes only its own folder and
# the folders of lower levels, and the folders of one level never include each other. Every folder
# of src/ must be listed here. Exits non-zero and names each offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first; folders on one line share a level.
levels=(
  "common"       # results, async values, UTF-8
  "json"         # the JSON document, reader, writer and records
  "platform"     # files, home folder, executable path, default handler
  "framework"    # GTK, WebKit, the indicator; HTTP; the invoke bridge
  "command"      # the command contract and the managed state
  "agent window" # the agent request pipeline; the shared main window
  "shell core protection identity care installer" # command areas
  "app"          # main, the registry, the dispatcher
)

declare -A level_of
for index in "${!levels[@]}"; do
  for folder in ${levels[$index]}; do level_of[$folder]=$index; done
done

failures=0
complain() {
  echo "$1" >&2
  failures=$((failures + 1))
}

for entry in src/*; do
  name=${entry#src/}
  if [ ! -d "$entry" ]; then
    complain "$entry: only folders belong directly under src/"
  elif [ -z "${level_of[$name]+x}" ]; then
    complain "$entry: folder without a level; add it to scripts/check-native-layers.sh"
  fi
done

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
while IFS= read -r match; do
  file=${match%%:*}
  rest=${match#*:}
  line=${rest%%:*}
  [[ ${rest#*:} =~ $include ]] || continue
  target=${BASH_REMATCH[1]}
  from=${file#src/}
  from=${from%%/*}
  # A name without a folder is found beside the including file.
  [[ $target == */* ]] || continue
  to=${target%%/*}
  [ "$to" = "$from" ] && continue
  [ -n "${level_of[$from]+x}" ] || continue  # reported above
  if [ -z "${level_of[$to]+x}" ]; then
    complain "$file:$line: includes \"$target\" from outside the levelled folders"
  elif ((level_of[$to] > level_of[$from])); then
    complain "$file:$line: $from/ includes the higher $to/ (\"$target\")"
  elif ((level_of[$to] == level_of[$from])); then
    complain "$file:$line: $from/ includes $to/ of its own level (\"$target\")"
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' "$include" src)

if ((failures > 0)); then
  echo "native include levels: $failures problem(s)" >&2
  exit 1
fi
echo "native include levels: clean"
