#!/usr/bin/env bash
# Builds the Debian packages of a build folder and unpacks them into a staging root, the files as a
# site's machine gets them, without installing anything system-wide; the -dbgsym packages go into a
# root of their own, as a machine that installs them for a backtrace has them.
#   stage.sh BUILD_DIR PACKAGE_DIR STAGE_DIR DEBUG_STAGE_DIR
set -euo pipefail
build=$1 packages=$2 stage=$3 debug_stage=$4

rm -rf "$packages" "$stage" "$debug_stage"
if ! cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$build/cpack.log" 2>&1; then
    cat "$build/cpack.log"
    exit 1
fi
shopt -s nullglob
debs=("$packages"/*.deb)
ddebs=("$packages"/*.ddeb)
names=$(for deb in "${debs[@]}"; do dpkg-deb --field "$deb" Package; done | sort | tr '\n' ' ')
# A package of each public library, named after its SONAME, and the plug-in's, the tools' and the SDK's.
expected='^liborvan-engine[0-9.]+ liborvan-suite-db[0-9.]+ orvan-liberacao orvan-liberacao-dev orvan-liberacao-tools $'
if ! [[ $names =~ $expected ]]; then
    echo "expected the packages $expected, got: ${names:-none}" >&2
    exit 1
fi
if ((${#ddebs[@]} == 0)); then
    echo "no -dbgsym package beside the packages" >&2
    exit 1
fi
mkdir -p "$stage" "$debug_stage"
for deb in "${debs[@]}"; do
    dpkg-deb --field "$deb" Package Version Multi-Arch Depends Recommends
    echo
    dpkg-deb -x "$deb" "$stage"
done
for ddeb in "${ddebs[@]}"; do
    dpkg-deb --field "$ddeb" Package Version Depends
    echo
    dpkg-deb -x "$ddeb" "$debug_stage"
done
