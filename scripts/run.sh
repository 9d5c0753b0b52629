#!/usr/bin/env bash
# Sets up, builds and starts rivavaru from build/bin (its program directory).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh -DRIVAVARU_BUILD_TESTS=OFF
cmake --build build --target rivavaru -j"$(nproc)"
exec build/bin/rivavaru
