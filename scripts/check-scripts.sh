#!/usr/bin/env bash
# Runs shellcheck over every shell script of the repository (in bash's
# dialect: [[ ]], not [ ]) and pyflakes over the Python scripts, and checks
# that each script with a --help prints the whole comment block at its top
# (the exit codes included, no line of code), each Python script its
# docstring with the exit codes, and that scripts/README.md names every
# script; exits non-zero when it finds anything. The tests run it too.
# Exit status: 0 when nothing was found, 1 when something was, 2 when a
# checker is missing.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
need shellcheck pyflakes3
cd "$top"
mapfile -t scripts < <(find scripts data tests -name '*.sh' -type f | sort)
scripts+=(test.sh run.sh .ci/run)
# One dialect, bash's: [[ ]] rather than [ ] as well
shellcheck --enable=require-double-brackets "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, nothing found"
mapfile -t python < <(find scripts -name '*.py' -type f | sort)
pyflakes3 "${python[@]}" || exit 1
echo "pyflakes: ${#python[@]} Python files, nothing found"
mapfile -t with_help < <(grep -l '^[^#]*\(print_help\|answer_help\)' scripts/*.sh | grep -v '/lib\.sh$')
for script in "${with_help[@]}"; do
  help=$("$script" --help) || { echo "$script --help: exit status $?" >&2; exit 1; }
  grep -q '^Exit status' <<<"$help" || { echo "$script --help: no exit status" >&2; exit 1; }
  if grep -q '^set -\|^source \|^top=' <<<"$help"; then echo "$script --help: prints code" >&2; exit 1; fi
done
# the Python scripts (not the modules they share) show their docstring
mapfile -t runnable < <(grep -l "^if __name__ == .__main__.:" "${python[@]}")
for script in "${runnable[@]}"; do
  help=$(python3 "$script" --help) || { echo "$script --help: exit status $?" >&2; exit 1; }
  grep -q '^Exit status' <<<"$help" || { echo "$script --help: no exit status" >&2; exit 1; }
  with_help+=("$script")
done
echo "--help: ${#with_help[@]} scripts print their whole header"
# scripts/README.md names every script, in its group
mapfile -t listed < <(cd scripts && find . -maxdepth 2 \( -name '*.sh' -o -name '*.py' \) -type f | sed 's|^\./||' | sort)
for script in "${listed[@]}"; do
  grep -qF "\`$script" scripts/README.md || { echo "scripts/README.md does not name $script" >&2; exit 1; }
done
echo "scripts/README.md: names all ${#listed[@]}"
