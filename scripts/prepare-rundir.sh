#!/usr/bin/env bash
# Lays out a working directory for the engine: prepare-rundir.sh BUILD_DIR RUN_DIR.
# Each piece in scripts/rundir.d/ adds its part (book files, bitbases, kestrun.ini lines).
# Keep one run directory per build: the bitbase library laid out comes from
# BUILD_DIR, and the optimised engine cannot load a sanitized build's library.
set -euo pipefail
(($# == 2)) || { echo "usage: prepare-rundir.sh BUILD_DIR RUN_DIR" >&2; exit 2; }
[[ -d "$1" ]] || { echo "prepare-rundir.sh: no build directory $1 (scripts/build.sh release makes one)" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
# Assigned first and exported after, so that a failed cd stops the script
# instead of leaving an empty path behind.
KESTRUN_TOP=$(cd "$here/.." && pwd)
KESTRUN_BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
KESTRUN_RUN=$(cd "$2" && pwd)
export KESTRUN_TOP KESTRUN_BUILD KESTRUN_RUN
# Tests and match scripts running side by side lay out the same folder: one
# at a time, so that none sees another's half-copied library or adds a key twice.
exec 9> "$KESTRUN_RUN/.prepare.lock"
flock 9
for piece in "$here"/rundir.d/*.sh; do
  [[ -e "$piece" ]] || continue
  bash "$piece"
done
