#!/usr/bin/env bash
# Installs what building and testing rivavaru needs on Debian 12 (or a derivative), then
# configures the build directory. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ make cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
          fonts-wqy-microhei qt6-translations-l10n xvfb xauth
          unicode-data libbz2-dev   # the Han database the pinyin table is checked against
          desktop-file-utils appstream dpkg-dev   # install test: validators, the .deb's dependencies
          libxlsxwriter-dev python3-openpyxl)     # Excel export, and a reader that checks it in the tests
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
