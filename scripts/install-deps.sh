#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, and only those missing.
set -euo pipefail
packages=(
    cmake g++ make pkg-config
    clang libclang-rt-14-dev                # the scripts' compiler, and its sanitizers' run-time
    qt6-base-dev libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev
    libsodium-dev                           # password hashing of the stand-in's logins (ISC)
    unixodbc-dev unixodbc                   # the engine's ODBC driver for the suite's Oracle server (LGPL)
    libsqliteodbc                           # the tests' ODBC data source: SQLite behind unixODBC
    fonts-dejavu-core qt6-translations-l10n # readable screens in Portuguese
    fonts-liberation                        # Liberation Sans stands in for the reports' Arial
    poppler-utils                           # the reports' tests read their PDFs back
    libcups2-dev                            # a report's print job goes to CUPS, whose answer is checked
    cups-daemon cups-client cups-filters    # the printing test's own print service (cupsd, lpadmin) and
    printer-driver-cups-pdf ghostscript     # its virtual PDF printer
    python3                                 # the SOAP catalogue generator, run by the build
    xvfb openbox xdotool x11-utils          # the real-desktop tests: X server, window manager, input, xprop
    dpkg-dev file lintian                   # the Debian packages: dpkg-shlibdeps computes their Depends, file
                                            # finds their binaries for it, lintian checks them
    devscripts gdb                          # the packages' hardening-check, and a backtrace from their
                                            # -dbgsym packages
    help2man                                # the programs' manual pages, from their --help
    time                                    # scripts/build-times.sh: each compile's time and peak memory
    lld                                     # links several times faster than the default linker
    openssl                                 # the SOAP TLS tests make their certificates at test time
    libsoap-lite-perl                       # the SOAP interoperability lane's RPC/encoded service (Perl)
    python3-spyne                           # the SOAP interoperability lane's document/literal service
)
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
