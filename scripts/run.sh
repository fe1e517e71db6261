#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database if absent and opens the screen.
#   scripts/run.sh                   open the price-release screen in orvan-host
#   scripts/run.sh --screenshot DIR  render the screens to PNG files instead (no display needed; on
#                                    one 1366 × 768 screen unless QT_QPA_PLATFORM chooses another)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/lib/build-options.sh
# The Release build of scripts/test.sh, configured the same way, so that neither command compiles
# what the other has compiled; only what the screen needs is built here.
build=${ORVAN_BUILD:-${ORVAN_RELEASE_BUILD:-build-release}}
cmake -S . -B "$build" "${release_options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target orvan-host orvan-demo
bin="$build/bin"
export ORVAN_CONFIG=${ORVAN_CONFIG:-$PWD/var/orvan.ini}
# The demo's fault switches (--erro-banco, --contabiliza), which the host offers only when asked to.
export ORVAN_DEMO_FAULTS=1
"$bin/orvan-demo" --config "$ORVAN_CONFIG" --create-if-absent
if [[ "${1:-}" != "--screenshot" && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "no display: use --screenshot DIR, or run under a desktop session" >&2
    exit 2
fi
exec "$bin/orvan-host" --config "$ORVAN_CONFIG" "$@"
