#!/usr/bin/env bash
# A crash of the installed host at a site: gdb, given the -dbgsym packages, says where it happened,
# function, file and line, in the host and in the plug-in it called.
#   backtrace.sh GDB STAGE_DIR DEBUG_STAGE_DIR
set -euo pipefail
gdb=$1 stage=$(realpath "$2") debug=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/orvan-backtrace.XXXXXX")
trap 'rm -rf "$work"' EXIT

env -u LD_LIBRARY_PATH "$stage/usr/bin/orvan-demo" --config "$work/orvan.ini" >/dev/null
# The host waits in a search dialog for a person; there its main thread gets the signal a stray pointer
# raises (tgkill, system call 234 on x86-64).
cat >"$work/crash.gdb" <<'GDB'
set pagination off
set confirm off
set breakpoint pending on
break QDialog::exec
commands
python import ctypes; ctypes.CDLL(None).syscall(234, gdb.selected_inferior().pid, gdb.selected_thread().ptid[1], 11)
continue
end
run
bt
GDB
output=$(env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$gdb" -nx -batch \
    -iex "set debug-file-directory $debug/usr/lib/debug" -x "$work/crash.gdb" \
    --args "$stage/usr/bin/orvan-host" --config "$work/orvan.ini" --pesquisa global 2>&1) || true

failures=0
expect() {
    grep -Eq "$1" <<<"$output" || { echo "FAIL: the backtrace shows no $2" >&2; failures=$((failures + 1)); }
}
expect 'received signal SIGSEGV' "crash"
expect ' main \(.*\) at [^ ]*host/main\.cpp:[0-9]+' "line of the host's main"
expect ' in [^ ]*runSearchDemo.* at [^ ]*host/SearchDemo\.cpp:[0-9]+' "line of the host's search demo"
expect ' in [^ ]*Open.* at [^ ]*\.cpp:[0-9]+' "line of the plug-in's search dialog"
if ((failures)); then
    echo "$output" >&2
    exit 1
fi
grep -E '^#[0-9]+ ' <<<"$output"
