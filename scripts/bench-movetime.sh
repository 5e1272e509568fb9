#!/usr/bin/env bash
# How much of a UCI "go movetime N" the engine uses: each of twelve middlegame
# positions is searched with go movetime N for every N given, and the time
# from go to bestmove is measured. Prints, per N, the share of N used (mean,
# lowest, highest) and how many searches ran past N. With the default Move
# Overhead of 10 ms the engine aims at N - 10.
# Usage: scripts/bench-movetime.sh [ROUNDS] [MOVETIMES...]
#        (default 2 rounds; 100 300 1000 ms)
# Builds the release binary first.
# Exit status: 0 when the benchmark ran, non-zero when the build failed or the
# engine ended before it was told to.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
rounds=${1:-2}
shift || true
times=("$@")
((${#times[@]})) || times=(100 300 1000)
dir=$("$top/scripts/build.sh" release)
make_scratch
cd "$work"

echo "== $rounds rounds of 12 positions; load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
python3 - "$dir/kestrun" "$rounds" "${times[@]}" <<'PY'
import subprocess, sys, time

engine, rounds, movetimes = sys.argv[1], int(sys.argv[2]), [int(t) for t in sys.argv[3:]]
POSITIONS = [
    "5rk1/1p6/q2P3p/2p2rp1/p1nbQ3/P1N3BP/1PR1B1P1/4K3 b - - 0 1",
    "4r1k1/1pq2p1p/2p2npb/2N5/1PPQn1P1/7P/6B1/B2R2K1 b - - 0 1",
    "2q1r2k/5R1p/pp1B2pN/2p1P3/1n1b4/3P2Q1/1P4K1/8 w - - 0 1",
    "2k1r2r/ppn3pq/b7/5p2/5Qn1/2N1B1P1/1P3PB1/2RR2K1 w - - 0 1",
    "r5k1/pq2pn2/3pN1pp/n2P4/1rp1PQ2/1P3PP1/PN4K1/2R4R w - - 0 1",
    "rr4k1/2q2ppp/p1b1p3/2b1pPPN/1p2P1R1/3B3Q/PPP4P/1K1R4 w - - 0 1",
    "4rrk1/1b3p1p/pp2p1p1/2qnN1Pn/3N1P2/2P4R/PPB1Q2P/5RK1 w - - 0 1",
    "6k1/pp3p1p/3b3r/3p3q/P2n2p1/1P1Pp1P1/1N2P1QP/2R2RK1 b - - 0 1",
    "r2q1rk1/pb2Bppp/4p3/1p6/2pnP1n1/6N1/PPPN2PP/R1Q1RBK1 b - - 0 1",
    "r4qk1/1b3rpp/1pn1p3/p1b5/2P5/2NQ1N2/PP2BPPP/3R1RK1 b - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
]

p = subprocess.Popen([engine, "ownbook", "off"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                     text=True, bufsize=1)

def send(line):
    p.stdin.write(line + "\n")
    p.stdin.flush()

def wait_for(prefix):
    while True:
        line = p.stdout.readline()
        if not line:
            sys.exit("the engine ended")
        if line.startswith(prefix):
            return line

send("uci")
wait_for("uciok")
send("isready")
wait_for("readyok")
print("%9s %9s %9s %9s %9s %8s" % ("movetime", "searches", "mean", "lowest", "highest", "over N"), flush=True)
for n in movetimes:
    shares = []
    for _ in range(rounds):
        for fen in POSITIONS:
            send("ucinewgame")
            send("position fen " + fen)
            send("isready")
            wait_for("readyok")
            start = time.monotonic()
            send("go movetime %d" % n)
            wait_for("bestmove")
            shares.append((time.monotonic() - start) * 1000 / n)
    over = sum(1 for s in shares if s > 1)
    print("%9d %9d %9.3f %9.3f %9.3f %8d" % (n, len(shares), sum(shares) / len(shares), min(shares), max(shares), over),
          flush=True)
send("quit")
p.wait()
PY
