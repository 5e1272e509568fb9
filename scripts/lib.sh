# shellcheck shell=bash
# What the shell scripts share. A script sources it first,
#   source "$(dirname "$0")/lib.sh"
# which sets top (the tree the scripts belong to) and me (the script's name,
# which begins its messages), and gives the functions below. Functions that
# print a value are called as value=$(function ...) || exit 2: inside $(...)
# fail ends only the subshell, after saying why.

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd) || exit 2
me=$(basename "$0")

# Says what went wrong and ends the script with status 2: it could not run.
fail() {
  echo "$me: $*" >&2
  exit 2
}

# The script's help: the comment block at its top, all of it but shellcheck's
# directives.
print_help() {
  awk 'NR > 1 { if (!/^#/) exit; if (/^# shellcheck /) next; sub(/^# ?/, ""); print }' "$0"
}

# The Kestrun binary a script runs: PATH when one is given, else
# build/release/kestrun, built first (scripts/build.sh release). Prints its
# absolute path.
engine_path() {   # [PATH]
  local engine=${1:-} dir
  if [[ -z "$engine" ]]; then
    dir=$("$top/scripts/build.sh" release) || fail "the build failed"
    engine=$dir/kestrun
  fi
  [[ -f "$engine" && -x "$engine" ]] || fail "no engine at $engine"
  echo "$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")"
}

# The working directory of ENGINE: DIR when one is given, else one per build,
# laid out (or brought up to date) by prepare-rundir.sh: ./run for the
# binary of build/release, ./run-KIND for that of build/KIND, the folders the
# engine itself looks in beside the program. One per build, because a
# sanitized build lays out an instrumented bitbase library that the optimised
# engine cannot load. Prints its absolute path.
rundir_path() {   # ENGINE [DIR]
  local engine=$1 rundir=${2:-} kind
  if [[ -z "$rundir" ]]; then
    kind=$(basename "$(dirname "$engine")")
    if [[ "$kind" == release ]]; then rundir="$top/run"; else rundir="$top/run-$kind"; fi
    "$top/scripts/prepare-rundir.sh" "$(dirname "$engine")" "$rundir" >&2 || fail "prepare-rundir.sh failed"
  fi
  [[ -d "$rundir" ]] || fail "no run directory $rundir"
  (cd "$rundir" && pwd)
}
