#!/usr/bin/env bash
# Profile-guided optimised build in build/pgo: builds instrumented binaries,
# trains them on move generation (perft on ordinary and Chess960 positions)
# and on fixed-depth searches of the console's test positions, then rebuilds
# with the profile (link-time optimisation stays on). Prints the build
# directory. Not part of the default build: ./run.sh and ./test.sh do not
# need it. When no source, build file or this script has changed since the
# last profiled build, that build is taken as it is.
# Usage: scripts/build-pgo.sh (KESTRUN_JOBS compile jobs, default all cores;
# KESTRUN_PGO_SEARCH_DEPTH the depth of the training searches, default 8)
# Exit status: 0 when the build succeeded, non-zero when it failed.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
dir="$top/build/pgo"
profile="$dir/pgo-profile"
stamp="$dir/profiled-build.stamp"
jobs=${KESTRUN_JOBS:-$(nproc)}
sources=("$top"/board "$top"/eval "$top"/search "$top"/frontend "$top"/book "$top"/bitbases "$top"/tools
  "$top"/egbblib "$top"/CMakeLists.txt "$0")
if [[ -f "$stamp" && -x "$dir/kestrun" && -z "$(find "${sources[@]}" -newer "$stamp" -print -quit)" ]]; then
  echo "$dir"
  exit 0
fi
rm -f "$stamp"
rm -rf "$profile"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKESTRUN_TESTS=OFF \
  -DKESTRUN_PGO=generate -DKESTRUN_PGO_DIR="$profile" >/dev/null
cmake --build "$dir" -j "$jobs" >&2

tool="$dir/kestrun-tool"
echo "== training the instrumented build" >&2
"$tool" perft 5 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - >/dev/null
"$tool" perft 4 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - >/dev/null
"$tool" perft 5 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - >/dev/null
"$tool" perft 4 r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - >/dev/null
"$tool" perft 4 --variant fischerandom bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - >/dev/null
if "$tool" search 2>&1 | grep -q "not built"; then :; else
  "$tool" search "${KESTRUN_PGO_SEARCH_DEPTH:-8}" test >/dev/null 2>&1 || true
fi

cmake -S "$top" -B "$dir" -DKESTRUN_PGO=use >/dev/null
cmake --build "$dir" -j "$jobs" >&2
touch "$stamp"
echo "$dir"
