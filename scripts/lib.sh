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

# For a script whose arguments are all its own (no options): -h or --help
# first prints the help and ends the script.
answer_help() {
  [[ "${1:-}" == -h || "${1:-}" == --help ]] || return 0
  print_help
  exit 0
}

# Fails unless every program named is installed.
need() {   # PROGRAM...
  local program
  for program; do
    command -v "$program" >/dev/null || fail "$program is missing (scripts/install-deps.sh installs it)"
  done
}

# Whether the word is a whole number above 0.
positive() {   # WORD
  [[ "$1" =~ ^[0-9]+$ ]] && ((10#$1 > 0))
}

# The folder where a run keeps what it writes: DIR when one is given (made
# when missing), else a new one, /tmp/kestrun-NAME-XXXXXX. Prints its
# absolute path.
out_dir() {   # NAME [DIR]
  local dir=${2:-}
  if [[ -z "$dir" ]]; then
    dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrun-$1-XXXXXX") || fail "cannot make a folder for the logs"
  fi
  mkdir -p "$dir" || fail "cannot make $dir"
  (cd "$dir" && pwd)
}

# A scratch folder, work, removed when the script ends.
make_scratch() {
  work=$(mktemp -d) || fail "cannot make a scratch folder"
  trap 'rm -rf "$work"' EXIT
}

# The median of the numbers on standard input, one a line; of an even count
# the mean of the middle two, with DECIMALS decimals.
median() {   # DECIMALS
  sort -n | awk -v format="%.$1f\n" '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2]; else printf format, (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Adds the line "KEY VALUE" to the settings file (kestrun.ini) unless KEY is
# set there already: a value the user chose stays.
set_key() {   # FILE KEY VALUE
  grep -q "^$2[[:space:]]" "$1" 2>/dev/null || printf '%s %s\n' "$2" "$3" >> "$1"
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
