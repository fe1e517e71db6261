#!/bin/sh
# run-target.sh TARGET RUNS CORPUS... — one fuzz target as a test: its seeds, then RUNS mutated inputs
# from a fixed seed. New inputs go to a scratch folder (libFuzzer writes to its first corpus folder), so
# the tree's corpus is only read; a crash leaves its input in the test's working folder.
set -eu
target=$1
runs=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$target" -runs="$runs" -seed=1 -max_len=65536 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
    "$scratch" "$@"
