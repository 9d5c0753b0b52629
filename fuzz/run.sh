#!/bin/sh
# Fuzzes the data packet reader for the given number of seconds (default 60).
#
#   fuzz/run.sh 300
#
# Seeds: the shared sample packets (when the folder is beside the checkout), an empty contact
# file, and every earlier regression in fuzz/regressions. A crashing input is left in the
# artifacts folder printed at the end; copy it into fuzz/regressions so that the normal test run
# (engine_tests, DataPacket.FuzzRegressionsAreHandled) keeps checking it.
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${RIVAVARU_FUZZ_BUILD:-$root/build-fuzz}

if ! command -v clang++-14 >/dev/null 2>&1 ||
   ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  apt-get update
  apt-get install -y clang-14 libclang-rt-14-dev
fi

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
  -DRIVAVARU_FUZZ=ON -DRIVAVARU_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target packet_fuzzer rivavaru-data

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
if [ -d "$root/../shared/testdata/datapacket" ]; then
  cp "$root"/../shared/testdata/datapacket/*.cds "$corpus"/
fi
[ -f "$corpus/empty-contacts.cds" ] || "$build/bin/rivavaru-data" new "$corpus/empty-contacts.cds"

status=0
"$build/fuzz/packet_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" "$corpus" "$here/regressions" || status=$?
echo "corpus: $corpus"
echo "artifacts (crashing inputs, if any): $artifacts"
ls -l "$artifacts"
exit $status
