#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test: offscreen, then
# on a real X desktop. Then builds the Release configuration with its tests and benchmarks and runs its
# offscreen tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
# A build that runs out of disk fails in whatever compile it is at, with a message that says little.
echo "disk: $(df -h --output=avail . | tail -1 | tr -d ' ') free, the two builds take about 5 GB"
source scripts/lib/build-options.sh
jobs=$(nproc)
# How long each step took, printed as it ends: the figures to watch against the time the run may take.
step_start=$SECONDS
step_took() {
    echo "== $1: $((SECONDS - step_start)) s (run so far: $SECONDS s)"
    step_start=$SECONDS
}

build=${ORVAN_TEST_BUILD:-build-test}
cmake -S . -B "$build" "${debug_options[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
step_took "Debug build"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --label-exclude desktop)
step_took "Debug tests, offscreen"
# The same screens on a real X desktop, one test at a time: scripts/desktop.sh starts a private X
# server with a window manager for them and stops both when they end.
(cd "$build" && "$root/scripts/desktop.sh" ctest --output-on-failure --label-regex desktop)
step_took "Debug tests, desktop"

release=${ORVAN_RELEASE_BUILD:-build-release}
cmake -S . -B "$release" "${release_options[@]}" >/dev/null
cmake --build "$release" -j"$jobs"
step_took "Release build"
(cd "$release" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --label-exclude desktop)
step_took "Release tests"

# The Windows lane of each architecture whose Qt for MinGW this machine has cached or packed
# (scripts/windows/build-qt.sh makes it, in hours); a fresh machine has none and leaves the lane out.
# ORVAN_WINDOWS_LANE=0 leaves it out too. Where the kernel runs no 32-bit programs, and so no 32-bit
# Wine, the i686 lane builds and checks the plug-in's exports without running it.
cache=${ORVAN_CACHE:-$HOME/.cache/orvan}
for arch in i686 x86_64; do
    if [[ ${ORVAN_WINDOWS_LANE:-1} == 0 ]] ||
        [[ ! -f $cache/qt6-mingw-$arch/.orvan-qt-complete && ! -f $cache/qt6-mingw-$arch.tar.xz ]]; then
        echo "== Windows $arch lane: left out (no Qt for MinGW in $cache: scripts/windows/build-qt.sh $arch)"
        continue
    fi
    if [[ $arch == i686 ]] && ! wine --version >/dev/null 2>&1; then
        scripts/test-windows.sh --build-only "$arch"
    else
        scripts/test-windows.sh "$arch"
    fi
    step_took "Windows $arch lane"
done
