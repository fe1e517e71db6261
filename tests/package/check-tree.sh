#!/usr/bin/env bash
# What the packages install must work where it is unpacked and name nothing of the machine it was
# built on: no file names the source or the build folder (RUNPATHs, CMake and pkg-config files
# included), every RUNPATH is relative to the binary, every program finds its libraries in the
# staging root with no LD_LIBRARY_PATH, prints the version and its options and has a manual page, and
# pkg-config resolves into the root.
#   check-tree.sh STAGE_DIR SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
stage=$1 source=$2 build=$3 version=$4
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for tree in "$source" "$build"; do
    if named=$(grep -rlF -- "$tree" "$stage"); then
        fail "these installed files name $tree:"$'\n'"$named"
    fi
done

mapfile -t elves < <(find "$stage" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)
((${#elves[@]})) || fail "no program or library in $stage"
for elf in "${elves[@]}"; do
    runpath=$(readelf -d "$elf" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
    IFS=: read -ra entries <<<"$runpath"
    for entry in "${entries[@]}"; do
        [[ $entry == '$ORIGIN'* ]] || fail "${elf#"$stage"} searches $entry for libraries"
    done
    # Our own libraries must resolve inside the staging root, and nothing may be missing.
    while read -r line; do
        case $line in
        *"not found"*) fail "${elf#"$stage"}: $line" ;;
        liborvan_*"=> $stage/"*) ;;
        liborvan_*) fail "${elf#"$stage"} loads $line from outside the staging root" ;;
        esac
    done < <(env -u LD_LIBRARY_PATH ldd "$elf" 2>&1)
done

programs=$(cd "$stage/usr/bin" && ls)
[[ $(echo $programs) == "orvan-demo orvan-host orvan-soap orvan-sql" ]] || fail "the programs are: $programs"
for program in $programs; do
    said=$(env -u LD_LIBRARY_PATH -u DISPLAY -u QT_QPA_PLATFORM "$stage/usr/bin/$program" --version 2>&1) ||
        fail "$program --version failed: $said"
    [[ $said == "$program $version" ]] || fail "$program --version says '$said', not '$program $version'"
    said=$(env -u LD_LIBRARY_PATH -u DISPLAY -u QT_QPA_PLATFORM "$stage/usr/bin/$program" --help 2>&1) ||
        fail "$program --help failed: $said"
    [[ $said == *"--config"* ]] || fail "$program --help does not describe its options: $said"
    # A manual page of its own, which names the site's settings file.
    page=$stage/usr/share/man/man1/$program.1.gz
    if [[ -f $page ]]; then
        text=$(zcat "$page")
        [[ $text == *".TH ${program^^} \"1\""* ]] || fail "${page#"$stage"} is not the manual page of $program"
        [[ $text == *"/etc/orvan\-liberacao/orvan.ini"* ]] || fail "${page#"$stage"} names no site settings file"
    else
        fail "$program has no manual page"
    fi
done

# The pkg-config files name /usr, as the packages install there: a staged tree is read through its root.
pcdir=$(dirname "$(find "$stage" -name orvan-suite-db.pc)")
for pc in "$pcdir"/*.pc; do
    grep -qx 'prefix=/usr' "$pc" || fail "${pc#"$stage"} does not say prefix=/usr: $(grep '^prefix=' "$pc")"
done
if flags=$(PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs orvan-suite-db 2>&1); then
    headers=no linknames=no
    for flag in $flags; do
        case $flag in
        -I"$stage"*) [[ -f ${flag#-I}/orvan/pesquisa.h && -f ${flag#-I}/engine/Connection.h ]] && headers=yes ;;
        -L"$stage"*) [[ -e ${flag#-L}/liborvan_engine.so && -e ${flag#-L}/liborvan_suite_db.so ]] && linknames=yes ;;
        esac
    done
    [[ $headers == yes && $linknames == yes ]] || fail "pkg-config's flags miss the staged headers or libraries: $flags"
else
    fail "pkg-config cannot read the installed files: $flags"
fi

((failures == 0)) || exit 1
echo "the installed tree is relocatable and names nothing of the build"
