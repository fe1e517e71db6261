#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test: offscreen, then
# on a real X desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
build=${ORVAN_TEST_BUILD:-build-test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORVAN_SANITIZE=ON -DORVAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --label-exclude desktop
# The same screens on a real X desktop, one test at a time: scripts/desktop.sh starts a private X
# server with a window manager for them and stops both when they end.
"$root/scripts/desktop.sh" ctest --output-on-failure --label-regex desktop
