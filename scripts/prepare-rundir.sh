#!/usr/bin/env bash
# Lays out a working directory for the engine: prepare-rundir.sh BUILD_DIR RUN_DIR.
# Each piece in scripts/rundir.d/ adds its part (book files, bitbases, kestrun.ini lines).
# Keep one run directory per build: the bitbase library laid out comes from
# BUILD_DIR, and the optimised engine cannot load a sanitized build's library.
# Exit status: 0 when the directory is laid out, non-zero when a piece failed
# (2: the arguments are wrong).
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
(($# == 2)) || { echo "usage: prepare-rundir.sh BUILD_DIR RUN_DIR" >&2; exit 2; }
[[ -d "$1" ]] || fail "no build directory $1 (scripts/build.sh release makes one)"
# Assigned first and exported after, so that a failed cd stops the script
# instead of leaving an empty path behind.
KESTRUN_TOP=$top
KESTRUN_BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
KESTRUN_RUN=$(cd "$2" && pwd)
export KESTRUN_TOP KESTRUN_BUILD KESTRUN_RUN
# Tests and match scripts running side by side lay out the same folder: one
# at a time, so that none sees another's half-copied library or adds a key twice.
exec 9> "$KESTRUN_RUN/.prepare.lock"
flock 9
for piece in "$top"/scripts/rundir.d/*.sh; do
  [[ -e "$piece" ]] || continue
  bash "$piece"
done
