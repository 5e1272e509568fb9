#!/usr/bin/env bash
# Builds Kestrun twice (optimised, and with AddressSanitizer + UBSan) and runs
# every test in both builds. Exits non-zero when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
status=0
for kind in release sanitize; do
  dir=$("$top/scripts/build.sh" "$kind")
  echo "== tests ($kind build)"
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)") || status=1
done
exit $status
