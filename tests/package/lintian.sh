#!/usr/bin/env bash
# lintian on the packages: any error fails. The warnings left, and why they stay:
#   package-name-doesnt-match-sonames  the engine and the stand-in ship in the runtime package with the
#                                      plug-in that needs them: one delivery, one version, no library
#                                      packages of their own
#   maintscript-calls-ldconfig         CPack writes postinst/postrm calling ldconfig for any library under
#                                      /usr/lib; the ldconfig trigger is declared too, so both are harmless
#   no-manual-page                     the programs document themselves with --help (orvan-host) or their
#                                      usage text, and in README.md
#   lintian.sh LINTIAN PACKAGE_DIR
set -euo pipefail
lintian=$1 packages=$2
"$lintian" --fail-on error --display-info "$packages"/*.deb
