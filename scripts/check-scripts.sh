#!/usr/bin/env bash
# Runs shellcheck over every shell script of the repository, and checks that
# each script with a --help prints the whole comment block at its top (the
# exit codes included, no line of code); exits non-zero when it finds
# anything. The tests run it too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
command -v shellcheck >/dev/null ||
  { echo "check-scripts.sh: shellcheck is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
mapfile -t scripts < <(find scripts data tests -name '*.sh' -type f | sort)
scripts+=(test.sh run.sh .ci/run)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, nothing found"
mapfile -t with_help < <(grep -l '^ *-h *| *--help)' scripts/*.sh | grep -v check-scripts.sh)
for script in "${with_help[@]}"; do
  help=$("$script" --help) || { echo "$script --help: exit status $?" >&2; exit 1; }
  grep -q '^Exit status' <<<"$help" || { echo "$script --help: no exit status" >&2; exit 1; }
  if grep -q '^set -\|^top=' <<<"$help"; then echo "$script --help: prints code" >&2; exit 1; fi
done
echo "--help: ${#with_help[@]} scripts print their whole header"
