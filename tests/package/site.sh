#!/usr/bin/env bash
# The installed programs at a site: the administrator puts the settings in /etc/orvan-liberacao/orvan.ini,
# owned by root and readable by the operators' group (0640 root:users), and neither --config nor
# $ORVAN_CONFIG names it. The host finds it; an operator of the group runs orvan-sql on it; the same
# file readable by everybody, or writable by the group, is refused with the reason. The machine's /etc is
# left as it was: the run has an /etc of its own, the machine's under a writable layer, in a mount
# namespace of its own. Without root, or where mount namespaces are not allowed, the test is skipped.
#   site.sh STAGE_DIR
set -euo pipefail
stage=$(realpath "$1")
skip=77

if [[ ${ORVAN_SITE_NAMESPACE:-} != yes ]]; then
    if (($(id -u) != 0)) || ! unshare --mount true 2>/dev/null; then
        echo "skipped: a private /etc needs root and mount namespaces"
        exit $skip
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/orvan-site.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    chmod 755 "$work"
    mkdir "$work/upper" "$work/overlay-work"
    ORVAN_SITE_NAMESPACE=yes ORVAN_SITE_WORK=$work unshare --mount "$0" "$@"
    exit
fi

work=$ORVAN_SITE_WORK
if ! mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/upper,workdir=$work/overlay-work" /etc; then
    echo "skipped: no overlay file system for a private /etc"
    exit $skip
fi
unset ORVAN_CONFIG LD_LIBRARY_PATH
export QT_QPA_PLATFORM=offscreen
site=/etc/orvan-liberacao/orvan.ini
mkdir -p /etc/orvan-liberacao "$work/db"
"$stage/usr/bin/orvan-demo" --config $site --db "$work/db/orvan.db" >/dev/null
chown -R nobody "$work/db"
chgrp users $site
chmod 640 $site

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

said=$("$stage/usr/bin/orvan-host" --pesquisa global --screenshot "$work/shots" 2>&1) ||
    fail "the host did not open with the site's settings: $said"
said=$(setpriv --reuid=nobody --regid=nogroup --groups=users --reset-env \
    "$stage/usr/bin/orvan-sql" --csv -e "SELECT 1 AS N FROM DUAL" 2>&1) ||
    fail "an operator of the group cannot work with the site's settings: $said"
[[ $said == *$'N\n1'* ]] || fail "orvan-sql as an operator said: $said"
said=$(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    "$stage/usr/bin/orvan-sql" -e "SELECT 1 FROM DUAL" 2>&1) && fail "a user outside the group read the settings"
[[ $said == *"cannot read the settings file $site"* ]] || fail "outside the group orvan-sql said: $said"

for refusal in "644:can be read by others" "660:can be changed by its group"; do
    chmod "${refusal%%:*}" $site
    said=$("$stage/usr/bin/orvan-host" --pesquisa global --screenshot "$work/shots" 2>&1) &&
        fail "the host opened with the site's settings at mode ${refusal%%:*}"
    [[ $said == *"$site holds passwords and ${refusal#*:}"* ]] ||
        fail "at mode ${refusal%%:*} the host said: $said"
done

((failures == 0)) || exit 1
echo "the installed host and tools find the site's settings, and refuse them when they are too open"
