#!/usr/bin/env bash
# Installs what the Windows lane needs on Debian 12: the MinGW-w64 cross compilers (posix threads),
# Wine with its 32-bit half for the suite's 32-bit host, ninja, Debian's Qt host tools of the version
# cross-built here, and the deb-src entries the Qt, SQLite and libsodium sources come from.
# Does nothing where all of it is there already.
set -euo pipefail

packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix
    gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    wine wine32:i386 wine64 ninja-build qt6-base-dev-tools qt6-base-dev cmake dpkg-dev xz-utils tcl autoconf automake libtool pkg-config
    xvfb openbox x11-apps imagemagick)

# apt-get source needs deb-src lines: the same archives, with the same keys, as the binary ones.
add_deb_src() {
    local sources=/etc/apt/sources.list.d/debian.sources
    local src=/etc/apt/sources.list.d/debian-src.sources
    if [[ -f $src ]] || grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 1
    fi
    [[ -f $sources ]] || { echo "no $sources to take the deb-src entries from" >&2; exit 1; }
    sed 's/^Types: deb$/Types: deb-src/' "$sources" >"$src"
}

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    need_update=1
fi
add_deb_src && need_update=1
if ((need_update)) || ((${#missing[@]})); then
    apt-get update -q
fi
if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
