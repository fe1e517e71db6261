#!/usr/bin/env bash
# Runs a command on a private X desktop: an Xvfb server with one screen (1366 × 768 unless
# ORVAN_DESKTOP_SCREEN gives another size, as 1024x768) and the openbox
# window manager, so that windows are mapped, decorated, minimized and stacked as on an operator's
# desktop. The server takes a free display number; DISPLAY is set for the command only. The server
# and the window manager are stopped when the command ends, however it ends.
#   scripts/desktop.sh COMMAND [ARG...]
set -euo pipefail
work=$(mktemp -d)
pids=()

stop() {
    local status=$?
    # The window manager first: it would report the server going away as an error of its own.
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Waits up to ten seconds for a file to say the process behind it is ready.
await() {
    local file=$1 what=$2 log=$3
    for _ in $(seq 100); do
        [[ -s "$file" ]] && return 0
        sleep 0.1
    done
    echo "desktop: $what did not start" >&2
    cat "$log" >&2 || true
    exit 1
}

Xvfb -displayfd 3 -screen 0 "${ORVAN_DESKTOP_SCREEN:-1366x768}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
await "$work/display" "the X server" "$work/xvfb.log"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# The packaged configuration, not the user's: the tests rely on its click-to-focus and title-bar
# double-click to maximize.
openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml --startup "sh -c 'echo up >$work/wm'" \
    >"$work/openbox.log" 2>&1 &
pids+=($!)
await "$work/wm" "the window manager" "$work/openbox.log"

"$@"
