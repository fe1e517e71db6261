#!/usr/bin/env bash
# Builds the Release configuration with its benchmarks, runs every benchmark that holds itself to a
# limit and prints one table: the benchmark, what it compares, the median ratio over the repetitions
# (processor time), its target and whether it is met. Exits with 1 when a target is missed.
#
#     scripts/bench.sh [PROGRAM ...]     (default: all of them; ORVAN_BENCH_REPETITIONS, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORVAN_RELEASE_BUILD:-build-release}
repetitions=${ORVAN_BENCH_REPETITIONS:-5}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The Release build of scripts/test.sh, with the same options: benchmarks measure what it ships.
source scripts/lib/build-options.sh
cmake -S . -B "$build" "${release_options[@]}" -DORVAN_BUILD_BENCH=ON "${launcher[@]}" >/dev/null

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    programs=(bench_statements bench_data bench_search bench_release bench_grid bench_scale bench_report
              bench_engine bench_load)
fi
cmake --build "$build" -j"$(nproc)" --target "${programs[@]}"

export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
for program in "${programs[@]}"; do
    echo "== $program" >&2
    if [ "$program" = bench_load ]; then
        # One load per process: each run is one sample.
        for _ in $(seq "$repetitions"); do
            "$build/bin/$program" >>"$logs/$program.log"
        done
    else
        "$build/bin/$program" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
            >"$logs/$program.log"
    fi
    grep '^baseline | ' "$logs/$program.log" | sed "s/^baseline | /  baseline: /" >&2 || true
done

# Every "ratio | WHAT | VALUE | TARGET" line; a ratio printed by several runs takes their median.
for program in "${programs[@]}"; do
    grep '^ratio | ' "$logs/$program.log" | sed "s/^ratio | /$program | /" || true
done | awk -F' [|] ' '
    { key = $1 " | " $2; if (!(key in count)) { order[++n] = key; target[key] = $4 }
      values[key, ++count[key]] = $3 }
    function median(key,   m, i, j, t, v) {
        m = count[key]
        for (i = 1; i <= m; i++) v[i] = values[key, i] + 0
        for (i = 2; i <= m; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
    }
    BEGIN { missed = 0 }
    END {
        printf "%-17s %-62s %7s %7s  %s\n", "benchmark", "what it compares", "ratio", "target", "met"
        for (i = 1; i <= n; i++) {
            split(order[i], part, " [|] ")
            r = median(order[i]); met = r <= target[order[i]] + 0 ? "yes" : "NO"
            if (met == "NO") missed = 1
            printf "%-17s %-62s %7.3f %7.2f  %s\n", part[1], part[2], r, target[order[i]], met
        }
        exit missed
    }'
