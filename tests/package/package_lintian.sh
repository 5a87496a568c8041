#!/usr/bin/env bash
# The package as Debian's own checker judges it: no error and no warning. Deliberate
# exceptions belong in data/debian/lintian-overrides, each with its reason.
# Usage: package_lintian.sh <folder of the .deb>
set -euo pipefail
deb=$(ls "$1"/*.deb)
report=$(lintian --tag-display-limit 0 --display-info "$deb" 2>&1) || status=$?
echo "$report"
if grep -qE '^[EW]: ' <<<"$report"; then
  echo "lintian reports errors or warnings"
  exit 1
fi
exit "${status:-0}"
