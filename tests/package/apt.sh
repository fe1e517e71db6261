#!/usr/bin/env bash
# A program a site built against today's libraries must survive an apt upgrade. Its package takes its
# Depends from dpkg-shlibdeps through the libraries' shlibs, as any Debian package does. Then apt is
# asked, on a copy of this machine's package status with today's packages and that program installed
# (a simulation: nothing is installed), for its answer to
#   - the next version, whose libraries carry the next SONAME and so come in packages of other names
#     (liborvan-engine0.2, ...): installed beside today's libraries, the program kept;
#   - a next version that kept today's library package names: refused, since it would remove the
#     program (the strict shlibs hold a program to the upstream version it was built against).
# The next version's packages are today's, renamed and renumbered as the next SONAME renames them.
#   apt.sh PACKAGE_DIR STAGE_DIR
set -euo pipefail
packages=$(realpath "$1") stage=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/orvan-apt.XXXXXX")
trap 'rm -rf "$work"' EXIT
arch=$(dpkg --print-architecture)
version=$(dpkg-deb --field "$packages"/orvan-liberacao_*.deb Version)
upstream=${version%-*} revision=${version##*-}
IFS=. read -r major minor patch <<<"$upstream"
next_upstream=$major.$((minor + 1)).0
soname=$major.$minor next_soname=$major.$((minor + 1))
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The site's program: a copy of orvan-sql, which links both public libraries, under a name of its own.
src=$work/source
mkdir -p "$src/debian/orvan-consumidor/usr/bin"
printf 'Source: orvan-consumidor\n\nPackage: orvan-consumidor\nArchitecture: any\n' >"$src/debian/control"
cp "$stage/usr/bin/orvan-sql" "$src/debian/orvan-consumidor/usr/bin/orvan-consumidor"
for deb in "$packages"/liborvan-*.deb; do
    name=$(dpkg-deb --field "$deb" Package)
    dpkg-deb -x "$deb" "$src/debian/$name"
    dpkg-deb -e "$deb" "$src/debian/$name/DEBIAN"
done
depends=$(cd "$src" && dpkg-shlibdeps -O -xorvan-consumidor debian/orvan-consumidor/usr/bin/orvan-consumidor 2>&1 |
    sed -n 's/^shlibs:Depends=//p')
echo "the program's Depends: $depends"
for library in engine suite-db; do
    [[ $depends == *"liborvan-$library$soname (>= $upstream), liborvan-$library$soname (<< $major.$minor.$((patch + 1))~)"* ]] ||
        fail "the program does not depend on liborvan-$library$soname at version $upstream: $depends"
done
mkdir -p "$src/debian/orvan-consumidor/DEBIAN"
cat >"$src/debian/orvan-consumidor/DEBIAN/control" <<CONTROL
Package: orvan-consumidor
Version: 1.0
Architecture: $arch
Maintainer: Site <site@frigorifico.example>
Depends: $depends
Description: a site's program built against the Orvan libraries
CONTROL
dpkg-deb --root-owner-group --build "$src/debian/orvan-consumidor" "$work/orvan-consumidor.deb" >/dev/null

# The next version's packages: next SONAME, next version; with or without the library packages renamed.
renumber() { # renumber DEB OUTPUT_DIR RENAME_LIBRARIES(yes|no)
    local deb=$1 out=$2 rename=$3 tree
    tree=$work/tree
    rm -rf "$tree"
    dpkg-deb -R "$deb" "$tree"
    sed -i "s/(= $version)/(= $next_upstream-$revision)/g; s/^Version: .*/Version: $next_upstream-$revision/" \
        "$tree/DEBIAN/control"
    while IFS= read -r -d '' file; do
        mv "$file" "${file%.so."$soname"}.so.$next_soname"
    done < <(find "$tree" -name "*.so.$soname" -print0)
    if [[ $rename == yes ]]; then
        sed -i "s/\(liborvan-[a-z-]*\)$soname/\1$next_soname/g" "$tree/DEBIAN/control"
        [[ -f $tree/DEBIAN/shlibs ]] && sed -i "s/$soname/$next_soname/g; s/$upstream/$next_upstream/g" "$tree/DEBIAN/shlibs"
        for doc in "$tree"/usr/share/doc/liborvan-*"$soname"; do
            [[ -d $doc ]] && mv "$doc" "${doc%"$soname"}$next_soname"
        done
    fi
    rm -f "$tree/DEBIAN/md5sums"
    mkdir -p "$out"
    dpkg-deb --root-owner-group --build "$tree" "$out/$(basename "$deb")" >/dev/null
}
for deb in "$packages"/*.deb; do
    renumber "$deb" "$work/next" yes
    renumber "$deb" "$work/same-names" no
done

# This machine's package status with today's packages and the program installed.
cp /var/lib/dpkg/status "$work/status"
for deb in "$packages"/*.deb "$work/orvan-consumidor.deb"; do
    {
        echo
        dpkg-deb --field "$deb" | sed '/^Package:/a Status: install ok installed'
    } >>"$work/status"
done
apt_answer() {
    apt-get --simulate --no-remove -o Dir::State::status="$work/status" -o Dir::Cache::pkgcache= \
        -o Dir::Cache::srcpkgcache= -o Debug::NoLocking=1 install "$@" 2>&1
}

answer=$(apt_answer "$work"/next/*.deb) || fail "apt refused the next version:"$'\n'"$answer"
echo "the next version, its libraries renamed:"$'\n'"$answer"
[[ $answer == *"Inst liborvan-engine$next_soname "* ]] || fail "apt does not install liborvan-engine$next_soname"
[[ $answer == *"Remv "* ]] && fail "apt removes a package for the next version"
answer=$(apt_answer "$work"/same-names/*.deb) && fail "apt took libraries of the next version under today's names"
echo "the next version under today's names:"$'\n'"$answer"
[[ $answer == *"orvan-consumidor"* ]] || fail "apt's refusal does not name the program it would break"

((failures == 0)) || exit 1
echo "a program built against $version stays installed beside the next SONAME and refuses a library that breaks it"
