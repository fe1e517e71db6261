#!/usr/bin/env bash
# Cross-builds Qt for Windows from Debian's qt6-base source with MinGW-w64, only the modules and plug-ins
# the product uses, and packs it as one tar file that a site or a later machine unpacks instead.
#
#   scripts/windows/build-qt.sh ARCH       ARCH: i686 (the suite's host) or x86_64
#
# Everything lives under ORVAN_CACHE (~/.cache/orvan): the source in src/, the build in
# qt6-mingw-ARCH-build/, the installed Qt in qt6-mingw-ARCH/, the pack qt6-mingw-ARCH.tar.xz.
# Each step skips what is done, so a build stopped anywhere goes on from where it was when run again:
# ninja rebuilds only what is missing. Where the pack is there and the Qt is not, it is unpacked.
# The compile runs under nice, ORVAN_QT_JOBS at a time (2 unless said).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
arch=${1:?usage: $0 i686|x86_64}
case $arch in
i686 | x86_64) ;;
*) echo "unknown architecture '$arch': i686 or x86_64" >&2; exit 2 ;;
esac

qt_version=6.4.2
debian_version=6.4.2+dfsg-10
cache=${ORVAN_CACHE:-$HOME/.cache/orvan}
jobs=${ORVAN_QT_JOBS:-2}
source_dir=$cache/src/qt6-base-$qt_version+dfsg
build_dir=$cache/qt6-mingw-$arch-build
prefix=$cache/qt6-mingw-$arch
pack=$cache/qt6-mingw-$arch.tar.xz
done_stamp=$prefix/.orvan-qt-complete
log() { echo "[build-qt $arch $(date +%H:%M:%S)] $*"; }

mkdir -p "$cache"
if [[ -f $done_stamp ]]; then
    log "Qt is in $prefix"
    [[ -f $pack ]] && exit 0
elif [[ -f $pack ]]; then
    log "unpacking $pack"
    rm -rf "$prefix.unpacking" && mkdir -p "$prefix.unpacking"
    tar -C "$prefix.unpacking" -xJf "$pack"
    rm -rf "$prefix" && mv "$prefix.unpacking/qt6-mingw-$arch" "$prefix" && rm -rf "$prefix.unpacking"
    [[ -f $done_stamp ]] || { echo "$pack holds no finished Qt" >&2; exit 1; }
    exit 0
fi

if [[ ! -f $done_stamp ]]; then
    "$root/scripts/windows/install-deps.sh"

    # The source is unpacked beside its final place and moved there whole: a half-unpacked tree is
    # never taken for a finished one.
    if [[ ! -f $source_dir/CMakeLists.txt ]]; then
        log "fetching Debian's qt6-base $debian_version source"
        rm -rf "$cache/src.fetching" && mkdir -p "$cache/src.fetching" "$cache/src"
        (cd "$cache/src.fetching" && apt-get source -q "qt6-base=$debian_version")
        mv "$cache/src.fetching/qt6-base-$qt_version+dfsg" "$source_dir"
        rm -rf "$cache/src.fetching"
    fi

    # Everything off that neither the product nor its tests use: less to compile, less to ship.
    features=(
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF
        -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF
        -DFEATURE_gif=OFF -DFEATURE_jpeg=OFF -DFEATURE_imageformat_jpeg=OFF
        -DFEATURE_openssl=OFF -DFEATURE_schannel=ON -DFEATURE_ssl=ON -DFEATURE_dtls=OFF -DFEATURE_sctp=OFF
        -DFEATURE_brotli=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_gssapi=OFF
        -DFEATURE_libproxy=OFF -DFEATURE_networklistmanager=OFF
        -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF -DFEATURE_mdiarea=OFF
        -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
        -DFEATURE_androiddeployqt=OFF -DFEATURE_windeployqt=OFF -DFEATURE_qmake=OFF
        -DFEATURE_testlib_selfcover=OFF -DFEATURE_itemmodeltester=OFF -DFEATURE_valgrind=OFF
        -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON -DFEATURE_pcre2=ON -DFEATURE_png=ON
    )
    if [[ ! -f $build_dir/build.ninja ]]; then
        log "configuring in $build_dir"
        mkdir -p "$build_dir"
        cmake -G Ninja -S "$source_dir" -B "$build_dir" \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$arch.cmake" \
            -DCMAKE_CROSSCOMPILING_EMULATOR= \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
            -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF -DQT_GENERATE_SBOM=OFF \
            "${features[@]}" >"$build_dir.configure.log" 2>&1 ||
            { tail -40 "$build_dir.configure.log" >&2; rm -f "$build_dir/build.ninja"; exit 1; }
    fi

    log "building with $jobs jobs ($(ninja -C "$build_dir" -n 2>/dev/null | grep -c '^\[' || true) steps left)"
    nice -n 19 ninja -C "$build_dir" -j"$jobs"

    log "installing into $prefix"
    rm -rf "$prefix"
    cmake --install "$build_dir" >/dev/null
    # The MinGW run-time the Qt DLLs are linked against goes with them, so that the pack runs anywhere.
    triplet=$arch-w64-mingw32
    for dll in libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll; do
        found=/usr/lib/gcc/$triplet/12-posix/$dll
        [[ -f $found ]] && cp "$found" "$prefix/bin/"
    done
    cp "/usr/$triplet/lib/libwinpthread-1.dll" "$prefix/bin/"
    echo "qt6-base $debian_version for $triplet, built $(date -u +%FT%TZ)" >"$done_stamp"
fi

log "packing $pack"
tar -C "$cache" -cf - "qt6-mingw-$arch" | nice -n 19 xz -6 -T"$jobs" >"$pack.partial"
mv "$pack.partial" "$pack"
log "done: $(du -sh "$prefix" | cut -f1) installed, $(du -sh "$pack" | cut -f1) packed"
