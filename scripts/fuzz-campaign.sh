#!/usr/bin/env bash
# A long fuzzing campaign: every libFuzzer target of tests/fuzz (or those named) for an hour each by
# default, one after another, from the seeds in tests/fuzz/corpus/<target>. The inputs that reach new
# code are merged into that corpus (only those, so the tree keeps a small corpus that covers as much);
# an input that crashed, leaked or hung is kept under fuzz-findings/<target>/ with the fuzzer's log.
#
#   scripts/fuzz-campaign.sh [--seconds N] [--build DIR] [target...]
#
# Uses the sanitizer build (the test build's options); builds the targets it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=3600
build=${ORVAN_TEST_BUILD:-build-test}
targets=()
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h | --help) sed -n '2,9p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
    esac
done
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_sql_adapter fuzz_soap_answer fuzz_settings_file fuzz_oracle_masks fuzz_json_renderer)
fi

source scripts/lib/build-options.sh
cmake -S . -B "$build" "${debug_options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

findings=$root/fuzz-findings
mkdir -p "$findings"
for target in "${targets[@]}"; do
    binary=$build/bin/$target
    corpus=$root/tests/fuzz/corpus/$target
    work=$findings/$target/corpus
    mkdir -p "$work"
    extra=()
    if [ "$target" = fuzz_sql_adapter ]; then
        extra=("$build/tests/fuzz/statements")
    fi
    leaks=0
    if [ "$target" = fuzz_soap_answer ]; then
        leaks=1
    fi
    echo "== $target: $seconds s"
    status=0
    ASAN_OPTIONS=detect_leaks=$leaks QT_QPA_PLATFORM=offscreen \
        "$binary" -max_total_time="$seconds" -max_len=65536 -timeout=60 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/$target/" \
        "$work" "$corpus" "${extra[@]}" >"$findings/$target/log" 2>&1 || status=$?
    tail -n 12 "$findings/$target/log"
    # Only the inputs that add coverage go into the tree's corpus.
    ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
        "$binary" -merge=1 -max_len=65536 -timeout=60 "$corpus" "$work" >"$findings/$target/merge.log" 2>&1 || true
    if [ "$status" -ne 0 ]; then
        echo "== $target stopped with status $status: its input is in $findings/$target/"
    fi
done
echo "== new seeds: git status tests/fuzz/corpus; findings: $findings"
