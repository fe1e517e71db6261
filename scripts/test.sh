#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test; then builds the
# Release configuration with its tests and benchmarks and runs its tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

build=${ORVAN_TEST_BUILD:-build-test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORVAN_SANITIZE=ON -DORVAN_WERROR=ON \
      -DORVAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

release=${ORVAN_RELEASE_BUILD:-build-release}
cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON >/dev/null
cmake --build "$release" -j"$jobs"
(cd "$release" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
