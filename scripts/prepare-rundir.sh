#!/usr/bin/env bash
# Lays out a working directory for the engine: prepare-rundir.sh BUILD_DIR RUN_DIR.
# Each piece in scripts/rundir.d/ adds its part (book files, bitbases, kestrun.ini lines).
# Keep one run directory per build: the bitbase library laid out comes from
# BUILD_DIR, and the optimised engine cannot load a sanitized build's library.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export KESTRUN_TOP=$(cd "$here/.." && pwd)
export KESTRUN_BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
export KESTRUN_RUN=$(cd "$2" && pwd)
for piece in "$here"/rundir.d/*.sh; do
  [[ -e "$piece" ]] || continue
  bash "$piece"
done
