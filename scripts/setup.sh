#!/usr/bin/env bash
# Installs what building and testing need and is not on the machine yet: Debian packages and the
# interface's npm packages. Safe to run again; it does nothing when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake g++ clang pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libcurl4-openssl-dev nlohmann-json3-dev libplist-dev libbrotli-dev libarchive-dev libgtest-dev libgmock-dev
  ca-certificates nodejs npm
  # run and test
  xvfb xauth dbus webkit2gtk-driver imagemagick xdotool x11-utils wmctrl openbox fonts-dejavu-core fonts-noto-color-emoji chromium
  desktop-file-utils libglib2.0-bin procps
  libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    # nodejs and npm may come from outside Debian's packages; the commands are what matter.
    case "$package" in
      nodejs) command -v node >/dev/null && continue ;;
      npm) command -v npm >/dev/null && continue ;;
    esac
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages: reinstall only when the lock file changed since the last install.
stamp=ui/node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ ui/package-lock.json -nt "$stamp" ]; then
  echo "Installing npm packages"
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
fi
