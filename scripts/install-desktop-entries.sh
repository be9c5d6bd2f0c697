#!/usr/bin/env bash
# Puts Warderlyn and Install Warderlyn into the desktop's application menu for this user: a
# desktop entry for each built program and their icons at the sizes desktops ask for, under
# XDG_DATA_HOME (default ~/.local/share). Needs no root; safe to run again (each file is replaced
# whole, never duplicated). The programs are those of build/ (WARDERLYN_BUILD_DIR overrides it),
# so build first with scripts/build.sh.
set -euo pipefail
export LC_ALL=C # the quoting below walks bytes, which keeps UTF-8 paths intact
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${WARDERLYN_BUILD_DIR:-$repo/build}
[[ $build == /* ]] || build=$PWD/$build

data=${XDG_DATA_HOME:-}
if [[ $data != /* ]]; then
  [[ ${HOME:-} == /* ]] || {
    echo "HOME is not an absolute path; set HOME or XDG_DATA_HOME" >&2
    exit 1
  }
  data=$HOME/.local/share
fi

# A value of type string: what would end the line or start an escape is escaped.
string_value() {
  local text=$1
  text=${text//\\/\\\\}
  text=${text//$'\n'/\\n}
  text=${text//$'\t'/\\t}
  text=${text//$'\r'/\\r}
  printf '%s' "$text"
}

# A program path as a whole Exec value: quoted when it holds a reserved character (escaping what
# stays special inside quotes), "%" doubled so no field code is expanded, then as a string value.
exec_value() {
  local program=$1 argument="" quoted=0 c i
  case $program in
    *[[:space:]\"\'\\\>\<~\|\&\;\$\*\?\#\(\)\`]*) quoted=1 ;;
  esac
  for ((i = 0; i < ${#program}; i++)); do
    c=${program:i:1}
    if ((quoted)) && [[ $c == [\"\`\$\\] ]]; then argument+='\'; fi
    argument+=$c
    [[ $c == % ]] && argument+=%
  done
  ((quoted)) && argument="\"$argument\""
  string_value "$argument"
}

# Writes stdin to $1 through a temporary file beside it, so a menu never reads half an entry and a
# link in the way is replaced, not written through.
replace_file() {
  local target=$1 temporary
  mkdir -p "$(dirname "$target")"
  temporary=$(mktemp "$(dirname "$target")/.$(basename "$target").XXXXXX")
  cat >"$temporary"
  chmod 0644 "$temporary"
  mv -f "$temporary" "$target"
}

# usage: install_entry <identifier> <program file> <name> <comment> <categories>
install_entry() {
  local identifier=$1 program=$build/$2 name=$3 comment=$4 categories=$5
  [ -x "$program" ] || {
    echo "$program is missing; build first with scripts/build.sh" >&2
    exit 1
  }
  replace_file "$data/applications/$identifier.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$name
Comment=$comment
Icon=$identifier
TryExec=$(string_value "$program")
Exec=$(exec_value "$program")
Terminal=false
Categories=$categories
StartupNotify=true
StartupWMClass=$identifier
EOF
  echo "Installed $data/applications/$identifier.desktop"
}

install_entry com.warderlyn.desktop warderlyn "Warderlyn" \
  "Secure routing, device protection and recovery" "System;Security;"
install_entry com.warderlyn.installer install-warderlyn "Install Warderlyn" \
  "Install or update Warderlyn" "System;"

icons=$data/icons/hicolor
for source in "$repo"/icons/hicolor/*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$source")")")
  replace_file "$icons/$size/apps/$(basename "$source")" <"$source"
done
# A theme cache that no longer matches would hide the new icons until the next login.
if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
  gtk-update-icon-cache --force --quiet "$icons" || true
fi
touch "$icons"
echo "Installed the icons under $icons"
