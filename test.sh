#!/usr/bin/env bash
# Builds Kestrun twice (optimised, and with AddressSanitizer + UBSan) and runs
# every test in both builds, then builds the engine from an export with make
# alone (g++ and clang++) as OpenBench workers do and checks its bench, then
# runs the multi-thread tests under ThreadSanitizer (any report fails them).
# Exits non-zero when any test fails, and when a test finds a package it
# needs missing (the packages are installed first).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
# every package a test needs is installed now: a test that would skip for want of one fails
export KESTRUN_NO_PACKAGE_SKIPS=1
status=0
for kind in release sanitize; do
  dir=$("$top/scripts/build.sh" "$kind")
  echo "== tests ($kind build)"
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)") || status=1
done
echo "== the Makefile build from an export (make alone, g++ and clang++), and its bench"
"$top/scripts/check-export-build.py" || status=1
dir=$("$top/scripts/build.sh" tsan)
echo "== thread tests (tsan build)"
(cd "$dir" && ctest --output-on-failure -j "$(nproc)" -R '^(Threads|TranspositionTable)\.') || status=1
exit $status
