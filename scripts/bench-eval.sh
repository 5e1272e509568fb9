#!/usr/bin/env bash
# Full evaluations per second on a fixed set of positions from every phase,
# with the evaluation cache kept out of the way. Usage: scripts/bench-eval.sh [REPEAT]
# (REPEAT evaluations per position, default 20000). Builds the release binary first.
# Exit status: 0 when the benchmark ran, non-zero when the build or the tool failed.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
dir=$("$top/scripts/build.sh" release)
make_scratch
positions=$work/positions
cat >"$positions" <<'FENS'
# opening phase
rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1
r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1
rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8
r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10
rnbqkb1r/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3
5bn1/1bp3p1/nP1pkPr1/4P2p/1PNP3P/r3B2N/P5PR/1RK2B2 w - - 7 31
rnbq1b1r/3ppkpp/pp3p2/2p5/2P1PNnP/6P1/PP1P1P1R/RNBQKB2 b Q - 0 10
rnbk1bnr/pp1p3p/2p2pp1/q3p3/2BNP3/1PB2P1P/P1PP2P1/RN1QK1R1 w Q - 7 14
r3kbnr/p1p5/bpn2pp1/3pP2p/1P2P3/P5PP/B1PQ4/RNB1K1NR b KQk - 1 13
rn3bnr/1p2kppq/p1p1b2p/3pp3/PPQP4/2N2P2/RBP1PNPP/3K1B1R w - - 10 16
r1b4r/1p1kb1p1/2ppp3/p3n2p/P1nNQP2/2P1P1P1/RP1PB2P/1NB1K2R w K - 7 20
3qk3/r2b1pbr/1p2p2p/3pn1p1/2PBPPNP/7N/PR4B1/2Q1K1R1 w - - 1 23
1r2kr2/pq3pb1/1p1n2pn/1Pp1p3/3NP2P/P1P3PR/1B1P4/R2K1BN1 w - - 3 22
# transition phase
r4rk1/pp3ppp/2n5/8/8/2N5/PP3PPP/R4RK1 w - - 0 1
2r2rk1/pp3ppp/4p3/3p4/3P4/4P3/PP3PPP/2R2RK1 b - - 0 1
r3r1k1/pp1b1ppp/8/3p4/3P4/8/PP1B1PPP/R3R1K1 w - - 0 1
3q2k1/pp3ppp/4p3/8/8/4P3/PP3PPP/3Q2K1 w - - 0 1
2rq2k1/5ppp/4p3/8/8/P3P3/5PPP/2RQ2K1 b - - 0 1
4r1k1/p2q1ppp/3p4/8/8/3P4/P2Q1PPP/4R1K1 w - - 0 1
2r3k1/1b3ppp/p3pn2/8/8/P3PN2/1B3PPP/2R3K1 w - - 0 1
# endgame phase
8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1
3r2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1
8/5pk1/6p1/8/8/1P4P1/5PK1/8 w - - 0 1
8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1
6k1/5pp1/4n2p/8/8/4B2P/5PP1/6K1 b - - 0 1
8/1p3k2/p1p5/8/P1P5/1P3K2/8/8 w - - 0 1
2r3k1/1p3ppp/8/8/8/8/1P3PPP/4R1K1 w - - 0 1
5k2/8/8/8/8/8/8/4K2R w - - 0 1
8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1
FENS
"$dir/kestrun-tool" eval --bench "$positions" "${1:-20000}"
