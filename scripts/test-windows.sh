#!/usr/bin/env bash
# The Windows lane: builds the product for Windows with MinGW-w64 against the cached Qt (building
# that first when it is absent: hours on two cores; unpacked from its tar file when that is there),
# checks that the plug-in exports its entries undecorated, runs the tests under Wine with the offscreen
# platform, and lets orvan-host.exe load orvan_liberacao.dll through LoadLibrary and GetProcAddress and
# take the screenshot tour into docs/windows/.
#
#   scripts/test-windows.sh [--engine-only] [--build-only] [ARCH]     ARCH: i686 (default) or x86_64
#
# --engine-only: the database engine and its tests alone, which need no Qt (the lane's first check
#                while Qt compiles).
# --build-only:  build and check the exports, run nothing.
# i686 is the suite's host. Its programs need a Wine that runs 32-bit programs, which needs a kernel
# that runs 32-bit Linux programs; where the kernel runs none, the lane says so and fails unless
# --build-only was asked for, and x86_64 is the architecture whose tests run there.
# The tests that cannot run under Wine are named, with the reason, in scripts/windows/wine-exclusions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
engine_only=0
build_only=0
while [[ ${1:-} == --* ]]; do
    case $1 in
    --engine-only) engine_only=1 ;;
    --build-only) build_only=1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
arch=${1:-i686}
case $arch in
i686) triplet=i686-w64-mingw32 wine_arch=win32 wine=wine ;;
x86_64) triplet=x86_64-w64-mingw32 wine_arch=win64 wine=/usr/lib/wine/wine64 ;;
*) echo "unknown architecture '$arch': i686 or x86_64" >&2; exit 2 ;;
esac
cache=${ORVAN_CACHE:-$HOME/.cache/orvan}
qt=$cache/qt6-mingw-$arch
deps=$cache/deps-mingw-$arch
jobs=$(nproc)
step_start=$SECONDS
step_took() {
    echo "== $1: $((SECONDS - step_start)) s"
    step_start=$SECONDS
}

scripts/windows/install-deps.sh
if ((!engine_only)) && [[ ! -f $qt/.orvan-qt-complete ]]; then
    scripts/windows/build-qt.sh "$arch"
fi
scripts/windows/build-deps.sh "$arch"

build=$root/${ORVAN_WINDOWS_BUILD:-build-windows-$arch}
options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$arch.cmake"
    -DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON -DORVAN_BUILD_BENCH=OFF -DORVAN_FAST_LINKER=OFF
    -DCMAKE_PREFIX_PATH="$qt;$deps" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if ((engine_only)); then
    options+=(-DORVAN_ENGINE_ONLY=ON)
    build=$build-engine
fi
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig
cmake -S . -B "$build" "${options[@]}" >/dev/null
nice -n 10 cmake --build "$build" -j"$jobs"
step_took "Windows $arch build"

# The suite's host finds the entries by their plain names: DBSync, not DBSync@12.
if ((!engine_only)); then
    exports=$("$triplet-objdump" -p "$build/bin/orvan_liberacao.dll" |
        awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next } table && NF == 0 { exit } table { print $NF }')
    expected=$(printf '%s\n' DBSync Ex_F_LiberacaoCotaOC LibExit PesquisasGlobais)
    if [[ $exports != "$expected" ]]; then
        echo "orvan_liberacao.dll exports" $exports "instead of" $expected >&2
        exit 1
    fi
    echo "== orvan_liberacao.dll exports" $exports
fi
((build_only)) && exit 0

if ! "$wine" --version >/dev/null 2>&1; then
    echo "== this machine cannot run $arch Windows programs: $wine does not start here" >&2
    [[ $arch == i686 ]] &&
        echo "   (a kernel without 32-bit programs; scripts/test-windows.sh x86_64 runs the tests under 64-bit Wine)" >&2
    exit 1
fi

# A Wine prefix of the lane's own, of the architecture built.
export WINEPREFIX=${ORVAN_WINEPREFIX:-$cache/wine-$arch}
export WINEARCH=$wine_arch
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=" # no offer to install Mono or Gecko
[[ $wine == /* ]] && export WINELOADER=$wine
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "== creating the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
# The DLLs the programs need, found the way Windows finds them on PATH: Qt's, SQLite's and libsodium's,
# and MinGW's run-time.
windows_path() { echo "Z:${1//\//\\}"; }
wine_path=()
for folder in "$qt/bin" "$deps/bin" "/usr/lib/gcc/$triplet/12-posix" "/usr/$triplet/lib"; do
    [[ -d $folder ]] && wine_path+=("$(windows_path "$folder")")
done
export WINEPATH
WINEPATH=$(IFS=';' && echo "${wine_path[*]}")
QT_PLUGIN_PATH=$(windows_path "$qt/plugins")
export QT_PLUGIN_PATH

# The tests, under Wine: every one but those Wine cannot run, named with the reason in the list.
exclusions=$(grep -v '^#' scripts/windows/wine-exclusions.txt | awk 'NF { print $1 }' | paste -sd'|')
ctest_options=(--output-on-failure -j"$jobs" --label-exclude desktop)
[[ -n $exclusions ]] && ctest_options+=(-E "^($exclusions)\$")
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest "${ctest_options[@]}")
step_took "Windows $arch tests under Wine"
((engine_only)) && exit 0

# The host as the suite runs it: the demo database, then the DLL loaded through LoadLibrary and its
# stdcall entries, rendering every screen.
bin=$build/bin
config=$build/var/orvan.ini
mkdir -p "$build/var" docs/windows
"$wine" "$bin/orvan-demo.exe" --config "$(windows_path "$config")" --create-if-absent
QT_QPA_PLATFORM=offscreen "$wine" "$bin/orvan-host.exe" --config "$(windows_path "$config")" \
    --screenshot "$(windows_path "$root/docs/windows")"
step_took "Windows $arch screenshot tour"
echo "== the screens under Wine are in docs/windows/"
