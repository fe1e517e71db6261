#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test: offscreen, then
# on a real X desktop. Then builds the Release configuration with its tests and benchmarks and runs its
# offscreen tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
source scripts/lib/build-options.sh
jobs=$(nproc)

build=${ORVAN_TEST_BUILD:-build-test}
cmake -S . -B "$build" "${debug_options[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --label-exclude desktop)
# The same screens on a real X desktop, one test at a time: scripts/desktop.sh starts a private X
# server with a window manager for them and stops both when they end.
(cd "$build" && "$root/scripts/desktop.sh" ctest --output-on-failure --label-regex desktop)

release=${ORVAN_RELEASE_BUILD:-build-release}
cmake -S . -B "$release" "${release_options[@]}" >/dev/null
cmake --build "$release" -j"$jobs"
(cd "$release" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --label-exclude desktop)
