#!/usr/bin/env bash
# Builds one configuration: release (default), sanitize (AddressSanitizer and
# UBSan), tsan (ThreadSanitizer) or fuzz. Prints the build directory.
# KESTRUN_WERROR=ON in the environment makes every compiler warning an error (.ci/run sets it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
dir="$top/build/$kind"
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_SANITIZE=ON) ;;
  tsan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_TSAN=ON) ;;
  # libFuzzer targets with ASan and UBSan; clang only (scripts/packages.d/fuzz.txt)
  fuzz) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown build kind $kind" >&2; exit 2 ;;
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
