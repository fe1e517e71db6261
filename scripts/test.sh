#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test: offscreen, then
# on a real X desktop. Then builds the Release configuration with its tests and benchmarks and runs its
# offscreen tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
jobs=$(nproc)

build=${ORVAN_TEST_BUILD:-build-test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORVAN_SANITIZE=ON -DORVAN_WERROR=ON \
      -DORVAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --label-exclude desktop)
# The same screens on a real X desktop, one test at a time: scripts/desktop.sh starts a private X
# server with a window manager for them and stops both when they end.
(cd "$build" && "$root/scripts/desktop.sh" ctest --output-on-failure --label-regex desktop)

release=${ORVAN_RELEASE_BUILD:-build-release}
cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON >/dev/null
cmake --build "$release" -j"$jobs"
(cd "$release" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --label-exclude desktop)
