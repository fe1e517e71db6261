#!/usr/bin/env bash
# Compiler launcher of scripts/build-times.sh: runs one compile under /usr/bin/time and appends
# "wall user sys peak-KiB source" to $ORVAN_COMPILE_LOG.
set -uo pipefail
source=?
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    [[ "${args[i]}" == -c ]] && source=${args[i + 1]:-?}
done
exec /usr/bin/time -q -a -o "$ORVAN_COMPILE_LOG" -f "%e %U %S %M $source" "$@"
