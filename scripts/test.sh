#!/usr/bin/env bash
# Sets up, builds everything with warnings as errors, and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh -DRIVAVARU_BUILD_TESTS=ON -DRIVAVARU_WERROR=ON
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)"
