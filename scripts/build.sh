#!/usr/bin/env bash
# Builds one configuration: release (default), sanitize (AddressSanitizer and
# UBSan), tsan (ThreadSanitizer) or fuzz. Prints the build directory,
# build/KIND; the compiler's output goes to standard error.
# Usage: scripts/build.sh [release|sanitize|tsan|fuzz]
# KESTRUN_WERROR=ON in the environment makes every compiler warning an error (.ci/run sets it).
# Exit status: 0 when the build succeeded, non-zero when it failed (2: no such kind).
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
kind=${1:-release}
dir="$top/build/$kind"
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_SANITIZE=ON) ;;
  tsan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_TSAN=ON) ;;
  # libFuzzer targets with ASan and UBSan; clang only (scripts/packages.d/fuzz.txt)
  fuzz) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) fail "unknown build kind $kind" ;;
esac
flags+=(-DKESTRUN_WERROR="${KESTRUN_WERROR:-OFF}")
# Scripts started side by side build the same folder: one build at a time,
# so that none links over another's half-written binary.
mkdir -p "$dir"
exec 9> "$dir/.build.lock"
flock 9
cmake -S "$top" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" >&2
echo "$dir"
