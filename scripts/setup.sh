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
source scripts/lib/packages.sh
install_missing "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
