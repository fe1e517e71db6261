#!/usr/bin/env bash
# Builds each configuration from a clean build directory, without the compiler cache, and prints its
# wall and CPU time, the ten slowest translation units and the largest memory one compile needed.
#   scripts/build-times.sh [debug|release]...   the configurations to time (default: both)
# The build directories are build-times/<configuration>; ORVAN_TIMES_DIR puts them elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
source scripts/lib/build-options.sh
jobs=$(nproc)
out=${ORVAN_TIMES_DIR:-build-times}
configs=("$@")
((${#configs[@]})) || configs=(debug release)

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

export CCACHE_DISABLE=1
echo "machine: $(nproc) cores, load average$(uptime | sed 's/.*load average//')"
for config in "${configs[@]}"; do
    case $config in
    debug) options=("${debug_options[@]}") ;;
    release) options=("${release_options[@]}") ;;
    *)
        echo "unknown configuration $config (debug or release)" >&2
        exit 2
        ;;
    esac
    dir=$out/$config
    rm -rf "$dir"
    mkdir -p "$dir"
    log=$root/$dir/compiles.log
    : >"$log"
    start=$(date +%s.%N)
    cmake -S . -B "$dir" "${options[@]}" -DCMAKE_CXX_COMPILER_LAUNCHER="$root/scripts/lib/time-compile.sh" \
          -DCMAKE_C_COMPILER_LAUNCHER="$root/scripts/lib/time-compile.sh" >"$dir/configure.log"
    configured=$(date +%s.%N)
    ORVAN_COMPILE_LOG=$log /usr/bin/time -q -o "$dir/build.time" -f "%U %S" \
        cmake --build "$dir" -j"$jobs" >"$dir/build.log"
    built=$(date +%s.%N)
    read -r user sys <"$dir/build.time"
    echo
    echo "== $config (${options[*]})"
    echo "configure $(seconds "$start" "$configured") s; build $(seconds "$configured" "$built") s wall," \
         "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f s CPU (%.0f user + %.0f sys)", u + s, u, s }')," \
         "$(wc -l <"$log") translation units" \
         "$(awk '{ cpu += $2 + $3 } END { printf "(%.0f s CPU compiling)", cpu }' "$log")"
    echo "slowest translation units (wall s, CPU s, peak MiB):"
    # awk reads sort's whole output (head would close the pipe early: SIGPIPE fails the script).
    sort -k1,1 -rn "$log" |
        awk -v d="$root/$dir/" -v r="$root/" 'NR <= 10 { sub(d, "", $5); sub(r, "", $5); printf "  %6.1f %6.1f %6.0f  %s\n", $1, $2 + $3, $4 / 1024, $5 }'
    sort -k4,4 -rn "$log" |
        awk 'NR == 1 { printf "peak memory of one compile: %.0f MiB (%s)\n", $4 / 1024, $5 }' | sed "s|$root/$dir/||; s|$root/||"
done
echo
echo "load average at the end$(uptime | sed 's/.*load average//')"
