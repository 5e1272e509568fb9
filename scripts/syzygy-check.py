#!/usr/bin/env python3
"""Checks Kestrun's Syzygy probes against Fathom's fathom command.

    scripts/syzygy-check.py --path DIR [--count N] [--seed S] [--tool PATH]
                            [--fathom PATH] [--jobs J]
    scripts/syzygy-check.py --path DIR --starts MATERIAL:RESULT [--min-dtz D] [--count N] [--seed S]

Makes N random legal positions (default 5000) over the tables in DIR that
have both their WDL and DTZ files, spread evenly over them, and besides one
in twenty with an en-passant capture to make, over the tables with pawns of
both colours; some have a half-move counter above 0. Each position goes to
`kestrun-tool syzygy --batch` (the engine's own probes: the root probe with
the counter, and the search's win/draw/loss probe) and to `fathom
--path=DIR FEN`, and the two must agree on the result (WDL), the distance to
zero (DTZ) and how many moves win, draw and lose; the search's probe must
give the same result as fathom's wherever the counter is 0. Prints the
figures and every disagreement.
Exit status: 0 when the two agree, 1 when they do not (or the tool failed),
77 when fathom is not installed (1 then too with KESTRUN_NO_PACKAGE_SKIPS=1).

With --starts (KQvKR:Win, KBBvKN:BlessedLoss, ...) it prints N random legal
positions of the material instead (default 10), White's men as the name
lists them, with a half-move counter of 0, whose side to move has that
result by the engine's probe (White to move for a win, Black for a loss),
and with --min-dtz D at least D plies from the next capture or pawn move:
start positions for games
(scripts/uci-match.py --fens FILE --kestrun-to-move).
"""
import collections
import concurrent.futures
import os
import random
import re
import subprocess
import sys

from lib import TOP, argument_parser
from rules import Position

EP_SHARE = 20            # one position in this many is an en-passant one
COUNTER_SHARE = 4        # one in this many has a half-move counter above 0
MAX_COUNTER = 99
SKIP_STATUS = 77
DEFAULT_COUNT = 5000
DEFAULT_STARTS = 10
CANDIDATES_PER_START = 20


def tables_in(folder):
    """The materials with both a WDL and a DTZ file, as (white, black) strings."""
    names = set(os.listdir(folder))
    found = []
    for name in sorted(names):
        m = re.fullmatch(r"(K[QRBNP]*)v(K[QRBNP]*)\.rtbw", name)
        if m and name[:-1] + "z" in names:
            found.append((m.group(1), m.group(2)))
    return found


def fen_of(board, white_to_move, ep, counter):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            piece = board.get((f, r))
            if piece is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
            row, empty = row + piece, 0
        rows.append(row + (str(empty) if empty else ""))
    ep_text = "-" if ep is None else "abcdefgh"[ep[0]] + str(ep[1] + 1)
    return "%s %s - %s %d 1" % ("/".join(rows), "w" if white_to_move else "b", ep_text, counter)


def random_position(rng, white, black, want_ep):
    """A legal position of the material, or None when the draw failed."""
    board = {}
    men = [c for c in white] + [c.lower() for c in black]
    white_to_move = rng.random() < 0.5
    ep = None
    if want_ep:
        # a pawn of the side not to move has just gone two squares, next to
        # a pawn of the side to move that may take it
        mover_pawn, other_pawn = ("P", "p") if white_to_move else ("p", "P")
        if mover_pawn not in men or other_pawn not in men:
            return None
        f = rng.randrange(8)
        side_file = f + rng.choice((-1, 1))
        if not 0 <= side_file < 8:
            return None
        rank = 4 if white_to_move else 3          # where the pawn stands after its double step
        passed = 5 if white_to_move else 2        # the square it passed over
        start = 6 if white_to_move else 1
        board[(f, rank)] = other_pawn
        board[(side_file, rank)] = mover_pawn
        men.remove(other_pawn)
        men.remove(mover_pawn)
        ep = (f, passed)
        reserved = {(f, passed), (f, start)}
    else:
        reserved = set()
    for piece in men:
        for _ in range(100):
            sq = (rng.randrange(8), rng.randrange(8))
            if sq in board or sq in reserved or (piece in "Pp" and sq[1] in (0, 7)):
                continue
            board[sq] = piece
            break
        else:
            return None
    kings = {p: sq for sq, p in board.items() if p in "Kk"}
    wk, bk = kings["K"], kings["k"]
    if max(abs(wk[0] - bk[0]), abs(wk[1] - bk[1])) <= 1:
        return None
    # the side that is not to move may not be in check
    p = Position(fen_of(board, white_to_move, ep, 0))
    if p.attacked(p.board.index("k" if white_to_move else "K"), white_to_move):
        return None
    counter = rng.randrange(1, MAX_COUNTER + 1) if ep is None and rng.randrange(COUNTER_SHARE) == 0 else 0
    return fen_of(board, white_to_move, ep, counter)


def fathom_answer(fathom, folder, fen):
    out = subprocess.run([fathom, "--path=" + folder, fen], capture_output=True, text=True).stdout
    fields = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', out, re.M))
    if "WDL" not in fields:
        return "none"

    def count(moves):
        return len([m for m in moves.split(", ") if m])

    return "%s %s %d %d %d" % (fields["WDL"], fields["DTZ"], count(fields.get("WinningMoves", "")),
                               count(fields.get("DrawingMoves", "")), count(fields.get("LosingMoves", "")))


def print_starts(args):
    material, _, wanted = args.starts.partition(":")
    m = re.fullmatch(r"(K[QRBNP]*)v(K[QRBNP]*)", material)
    if not m or wanted not in ("Win", "CursedWin", "Draw", "BlessedLoss", "Loss"):
        sys.exit("--starts wants MATERIAL:RESULT, for example KQvKR:Win")
    # White, whose men the name lists first, holds the win: a win is White's
    # to make, a loss Black's to defend
    to_move = "b" if wanted in ("BlessedLoss", "Loss") else "w"
    rng = random.Random(args.seed)
    count = args.count if args.count != DEFAULT_COUNT else DEFAULT_STARTS
    found = []
    while len(found) < count:
        fens = []
        while len(fens) < count * CANDIDATES_PER_START:
            fen = random_position(rng, m.group(1), m.group(2), False)
            if fen and fen.split()[4] == "0" and fen.split()[1] == to_move:
                fens.append(fen)
        answers = subprocess.run([args.tool, "syzygy", "--path", args.path, "--batch"],
                                 input="".join(f + "\n" for f in fens), capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        found += [f for f, a in zip(fens, answers)
                  if a.split()[0] == wanted and int(a.split()[1]) >= args.min_dtz and f not in found]
    for fen in found[:count]:
        print(fen)
    return 0


def main():
    parser = argument_parser(__doc__)
    parser.add_argument("--path", required=True, help="a folder of Syzygy tables")
    parser.add_argument("--count", type=int, default=DEFAULT_COUNT)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--tool", default=os.path.join(TOP, "build", "release", "kestrun-tool"))
    parser.add_argument("--fathom", default="/usr/games/fathom")
    parser.add_argument("--jobs", type=int, default=4, help="fathom commands run side by side")
    parser.add_argument("--starts", help="MATERIAL:RESULT: print start positions instead")
    parser.add_argument("--min-dtz", type=int, default=0, help="with --starts: positions this far from a capture or pawn move or farther")
    args = parser.parse_args()
    if args.starts:
        return print_starts(args)

    if not os.access(args.fathom, os.X_OK):
        # a missing package skips the check (ctest's SKIP_RETURN_CODE), unless every package must be there
        print("no %s (package fathom)" % args.fathom, file=sys.stderr)
        return 1 if os.environ.get("KESTRUN_NO_PACKAGE_SKIPS") == "1" else SKIP_STATUS
    materials = tables_in(args.path)
    if not materials:
        sys.exit("no tables with both WDL and DTZ files in %s" % args.path)
    with_pawns = [(w, b) for w, b in materials if "P" in w and "P" in b]
    rng = random.Random(args.seed)
    positions = []   # (fen, material, en passant)
    while len(positions) < args.count:
        want_ep = bool(with_pawns) and len(positions) % EP_SHARE == 0
        white, black = rng.choice(with_pawns) if want_ep else materials[len(positions) % len(materials)]
        fen = random_position(rng, white, black, want_ep)
        if fen:
            positions.append((fen, white + "v" + black, want_ep))

    batch = subprocess.run([args.tool, "syzygy", "--path", args.path, "--batch"],
                           input="".join(fen + "\n" for fen, _, _ in positions),
                           capture_output=True, text=True, check=True).stdout.splitlines()
    if len(batch) != len(positions):
        sys.exit("kestrun-tool answered %d of %d positions" % (len(batch), len(positions)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        fathoms = list(pool.map(lambda p: fathom_answer(args.fathom, args.path, p[0]), positions))

    agree = 0
    differ = []
    by_result = collections.Counter()
    search_checked = 0
    ep_positions = 0
    counters = 0
    for (fen, material, ep), ours, theirs in zip(positions, batch, fathoms):
        ep_positions += ep
        counter = int(fen.split()[4])
        counters += counter > 0
        words = ours.split()
        if len(words) == 6:
            root = " ".join(words[0:2] + words[3:6])
            search = words[2]
        else:
            root, search = ours, None
        ok = root == theirs
        if ok and search is not None and counter == 0 and not theirs.startswith("none"):
            search_checked += 1
            # fathom calls a position whose side to move is mated a win (its own convention)
            mated = theirs.split()[1] == "0" and theirs.split()[0] == "Win"
            ok = search == theirs.split()[0] or (mated and search == "Loss")
        if ok:
            agree += 1
            by_result[theirs.split()[0]] += 1
        else:
            differ.append((fen, material, ours, theirs))

    print("positions %d over %d tables (%d with an en-passant capture, %d with a half-move counter above 0)"
          % (len(positions), len(materials), ep_positions, counters))
    print("agree %d, differ %d; the search's probe checked on %d (counter 0)" % (agree, len(differ), search_checked))
    print("results: " + ", ".join("%s %d" % kv for kv in sorted(by_result.items())))
    for fen, material, ours, theirs in differ:
        print("DIFFER %s [%s]: kestrun %s / fathom %s" % (fen, material, ours, theirs))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
