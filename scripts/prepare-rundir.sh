#!/usr/bin/env bash
# Lays out a working directory for the engine: prepare-rundir.sh BUILD_DIR RUN_DIR.
set -euo pipefail
build=$1
run=$2
mkdir -p "$run"
