#!/usr/bin/env bash
# Every program and library the packages install is built as Debian builds its own (dpkg-buildflags'
# hardening): position-independent, stack protector, fortified libc calls, read-only relocations bound
# at start. These programs hold passwords and read XML from the network.
#   hardening.sh HARDENING_CHECK STAGE_DIR BUILD_DIR
# hardening-check runs without two of its checks, each replaced or left out for its reason:
#   --nofortify       C++ code copies through std::string and Qt, whose sizes are unknown when compiled:
#                     glibc then has no checked variant to call, and a library fortified by
#                     -D_FORTIFY_SOURCE=2 shows no __*_chk function (lintian reports the same only as
#                     information, hardening-no-fortify-functions). Instead every compile of the build
#                     is checked for the flag below.
#   --nocfprotection  control-flow protection is no part of Debian 12's flags on amd64 and its own
#                     libraries (libsqlite3, Qt) have none: the code is compiled with -fcf-protection,
#                     but the linker marks a binary protected only when every object in it is, and
#                     Debian 12's C start files are not.
set -euo pipefail
check=$1 stage=$2 build=$3
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mapfile -t elves < <(find "$stage" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print | sort)
((${#elves[@]})) || fail "no program or library in $stage"
for elf in "${elves[@]}"; do
    report=$("$check" --nofortify --nocfprotection "$elf" 2>&1) || fail "${elf#"$stage"}:"$'\n'"$(grep -v ': yes' <<<"$report")"
done

unfortified=$(python3 - "$build/compile_commands.json" <<'PYTHON'
import json, sys
for unit in json.load(open(sys.argv[1])):
    command = unit.get("command", " ".join(unit.get("arguments", [])))
    if "-D_FORTIFY_SOURCE=2" not in command or "-fstack-protector" not in command:
        print(unit["file"])
PYTHON
)
[[ -z $unfortified ]] || fail "compiled without -D_FORTIFY_SOURCE=2 or a stack protector:"$'\n'"$unfortified"

((failures == 0)) || exit 1
echo "hardening-check passes all ${#elves[@]} programs and libraries; every compile is fortified"
