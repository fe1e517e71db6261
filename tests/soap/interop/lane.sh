# What the interoperability lane's cases share, sourced by each: a work folder, the server started
# in the background and stopped by its own process id on exit, and the count of checks.
# The case sets `tool` and calls start_server NAME COMMAND...; the server prints its port first.
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

start_server() { # name, then the command; sets port
    local name=$1; shift
    "$@" >"$work/port" 2>"$work/server.log" &
    pid=$!
    for _ in $(seq 100); do
        [ -s "$work/port" ] && break
        sleep 0.1
    done
    port=$(head -n1 "$work/port")
    [ -n "$port" ] || { echo "the $name server did not start"; cat "$work/server.log"; exit 1; }
}

passed=0 failed=0
check() { # name, then a command that must succeed
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
