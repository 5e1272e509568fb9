#!/usr/bin/env bash
# Runs shellcheck over every shell script of the repository; exits non-zero
# when it finds anything. The tests run it too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
command -v shellcheck >/dev/null ||
  { echo "check-scripts.sh: shellcheck is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
mapfile -t scripts < <(find scripts data tests -name '*.sh' -type f | sort)
scripts+=(test.sh run.sh .ci/run)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, nothing found"
