#!/usr/bin/env bash
# lintian on the packages, pedantic: any error or warning fails. What a package asks lintian to overlook
# ships in it (/usr/share/lintian/overrides), each with its reason (packaging/lintian/).
#   lintian.sh LINTIAN PACKAGE_DIR
set -euo pipefail
lintian=$1 packages=$2
"$lintian" --pedantic --fail-on error,warning --display-info "$packages"/*.deb
