#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, and only those missing.
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev libsqlite3-dev sqlite3 libgtest-dev libgmock-dev
          libbenchmark-dev fonts-dejavu-core libsodium-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
