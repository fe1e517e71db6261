#!/usr/bin/env bash
# A host project of the suite built the way an integrator builds it: a copy of consumer/ outside this
# repository, configured against the staging root only (find_package(OrvanLiberacao CONFIG)), and run
# offscreen on a demo database that the staged orvan-demo makes.
#   consumer.sh STAGE_DIR CONSUMER_SOURCE VERSION CXX_COMPILER [COMPILER_LAUNCHER]
set -euo pipefail
stage=$(realpath "$1") consumer=$2 version=$3 compiler=$4 launcher=${5:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/orvan-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$consumer" "$work/source"

cmake -S "$work/source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_PREFIX_PATH="$stage/usr" \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/configure.log" ||
    { cat "$work/configure.log"; exit 1; }
found=$(sed -n 's/^OrvanLiberacao_DIR:PATH=//p' "$work/build/CMakeCache.txt")
if [[ $found != "$stage"/* ]]; then
    echo "find_package took OrvanLiberacao from $found, not from the staging root" >&2
    exit 1
fi
grep -q "^-- OrvanLiberacao $version\$" "$work/configure.log" ||
    { echo "the package does not say version $version:"; cat "$work/configure.log"; exit 1; } >&2
cmake --build "$work/build" -j2

env -u LD_LIBRARY_PATH "$stage/usr/bin/orvan-demo" --config "$work/orvan.ini"
env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen ORVAN_CONFIG="$work/orvan.ini" \
    "$work/build/orvan-consumer" "$stage"
