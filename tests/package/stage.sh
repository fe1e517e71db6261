#!/usr/bin/env bash
# Builds the Debian packages of a build folder and unpacks them into a staging root, the files as a
# site's machine gets them, without installing anything system-wide.
#   stage.sh BUILD_DIR PACKAGE_DIR STAGE_DIR
set -euo pipefail
build=$1 packages=$2 stage=$3

rm -rf "$packages" "$stage"
if ! cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$build/cpack.log" 2>&1; then
    cat "$build/cpack.log"
    exit 1
fi
shopt -s nullglob
debs=("$packages"/*.deb)
if ((${#debs[@]} != 3)); then
    echo "expected the runtime, tools and -dev packages, got: ${debs[*]:-none}" >&2
    exit 1
fi
mkdir -p "$stage"
for deb in "${debs[@]}"; do
    dpkg-deb --field "$deb" Package Version Depends Recommends
    echo
    dpkg-deb -x "$deb" "$stage"
done
