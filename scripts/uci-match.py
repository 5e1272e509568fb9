#!/usr/bin/env python3
"""Plays Kestrun over UCI against a UCI engine and keeps both clocks itself.

Every move the runner sends `position startpos moves ...` and `go wtime btime
winc binc` with the clocks it keeps from the think time it measures (from the
go, or the ponderhit, to the bestmove), as a GUI does. With --ponder both
engines ponder: `go ponder` on the move they expect, then `ponderhit` or
`stop`. An independent referee (stockfish's `go perft 1` and `d`) checks every
move and finds the end of the game: mate, stalemate, the fifty-move rule,
threefold repetition, insufficient material, or a draw adjudicated after
--max-plies plies.

  scripts/uci-match.py [options]
    --games N            games in all (default 4); colours alternate, Kestrun
                         White in odd games, each opening played twice
    --parallel P         games side by side (default 1)
    --tc SECONDS         base time of each side (default 10)
    --inc SECONDS        increment per move (default 0.1)
    --ponder             both engines ponder (Ponder is set true in both)
    --engine PATH        the Kestrun binary (default build/release/kestrun, built when missing)
    --rundir DIR         Kestrun's working directory (default ./run for the release build, else
                         ./run-KIND, laid out by prepare-rundir.sh)
    --option NAME=VALUE  a setoption for Kestrun, sent after uciok (repeatable)
    --opponent COMMAND   the opponent's command line (default /usr/games/stockfish)
    --opponent-name NAME the opponent in the report (default: its id name)
    --opponent-option NAME=VALUE   a setoption for the opponent (repeatable;
                         default Threads=1 and Hash=16 unless given)
    --elo N              the opponent plays with UCI_LimitStrength at UCI_Elo N
    --referee COMMAND    the referee (default /usr/games/stockfish)
    --openings FILE      PGN openings (default data/book/openings.pgn; lines of three
                         moves or more, shuffled by --seed)
    --seed N             choice of openings (default: from the clock)
    --max-plies N        a game still going after N plies is adjudicated a draw (default 400)
    --grace SECONDS      how long past its clock an engine may stay silent before it is
                         told to stop and, still silent, counted as not answering (default 3)
    --out DIR            transcripts and the report (default: a new temp dir)

The report also gives the rating difference the score implies, with a 95 %
margin (for calibrating levels: Kestrun at UCI_Elo X against stockfish at X).

Faults of Kestrun: an illegal move or ponder move, a loss on time, no answer,
a crash or an exit status other than 0, any output on standard error, and an
info string that refuses what the runner sent (illegal, refused, unknown,
cannot). The report gives the score, every fault, and the lowest clock
Kestrun had when it was to move and when its move arrived.

Exit status: 0 when Kestrun made no fault, 1 when it did, 2 when the match
could not be run.
"""

import argparse
import collections
import math
import os
import queue
import random
import re
import shlex
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BAD_INFO = re.compile(r'illegal|refused|unknown|cannot|not enough', re.IGNORECASE)
HANDSHAKE_SECONDS = 30   # uciok and readyok; a sanitized build loading its tables is slow


class SetupError(Exception):
    pass


class EngineGone(Exception):
    pass


class Engine:
    """One engine process; lines from its standard output are time-stamped
    on arrival by a reader thread."""

    def __init__(self, name, argv, cwd, transcript, stderr_path):
        self.name = name
        self.transcript = transcript
        self.stderr_path = stderr_path
        self.stderr = open(stderr_path, 'wb')
        try:
            self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=self.stderr, bufsize=0)
        except OSError as e:
            self.stderr.close()
            raise SetupError(f'cannot start {name} ({" ".join(argv)}): {e}') from e
        self.lines = queue.Queue()
        self.gone = False
        self.id_name = None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put((time.monotonic(), raw.decode('utf-8', 'replace').rstrip('\r\n')))
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        """Writes one line; returns the time it was written."""
        self.transcript(f'> {self.name}: {text}')
        try:
            self.proc.stdin.write((text + '\n').encode())
            self.proc.stdin.flush()
        except OSError as e:
            self.gone = True
            raise EngineGone(f'{self.name} closed its input') from e
        return time.monotonic()

    def expect(self, prefix, timeout, seen=None):
        """Reads lines until one whose first word is prefix (any line when prefix
        is None): returns (time, line), or None after timeout seconds. Every
        line read is passed to seen."""
        if self.gone:
            raise EngineGone(f'{self.name} has ended')
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                t, line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                self.gone = True
                raise EngineGone(f'{self.name} ended (status {self.proc.poll()})')
            self.transcript(f'< {self.name}: {line}')
            if seen:
                seen(line)
            if prefix is None or line.split(' ', 1)[0] == prefix:
                return t, line

    def handshake(self, options, seen=None):
        self.send('uci')
        def read_id(line):
            if line.startswith('id name '):
                self.id_name = line[len('id name '):].strip()
            if seen:
                seen(line)
        if not self.expect('uciok', HANDSHAKE_SECONDS, read_id):
            raise SetupError(f'{self.name} did not answer uci with uciok')
        for name, value in options:
            self.send(f'setoption name {name} value {value}')
        self.ready(seen)

    def ready(self, seen=None):
        self.send('isready')
        if not self.expect('readyok', HANDSHAKE_SECONDS, seen):
            raise SetupError(f'{self.name} did not answer isready with readyok')

    def quit(self):
        """Sends quit; returns the exit status (None when it had to be killed)."""
        try:
            if not self.gone:
                self.send('quit')
        except EngineGone:
            pass
        try:
            status = self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            status = None
        self.stderr.close()
        return status


class Referee:
    """Stockfish as the judge of legality and of the game's end."""

    def __init__(self, argv, cwd, transcript, stderr_path):
        self.engine = Engine('referee', argv, cwd, transcript, stderr_path)
        self.engine.handshake([])

    def state(self, moves):
        """(fen, in_check, legal moves) after the moves from the start position."""
        e = self.engine
        e.send(position_command(moves))
        fen = None
        checkers = None
        e.send('d')
        while checkers is None:
            r = e.expect(None, HANDSHAKE_SECONDS)   # every line
            if r is None:
                raise SetupError('the referee did not answer d')
            line = r[1]
            if line.startswith('Fen: '):
                fen = line[5:].strip()
            elif line.startswith('Checkers:'):
                checkers = line[len('Checkers:'):].strip()
        e.send('go perft 1')
        legal = []
        while True:
            r = e.expect(None, HANDSHAKE_SECONDS)
            if r is None:
                raise SetupError('the referee did not answer go perft 1')
            line = r[1]
            if line.startswith('Nodes searched'):
                break
            m = re.match(r'^([a-h][1-8][a-h][1-8][qrbn]?): \d+$', line)
            if m:
                legal.append(m.group(1))
        if fen is None:
            raise SetupError('the referee gave no FEN')
        return fen, checkers != '', legal

    def close(self):
        self.engine.quit()


def position_command(moves):
    return 'position startpos' + (' moves ' + ' '.join(moves) if moves else '')


# ---- the board, only as far as judging needs it ----

def board_of(fen):
    """Square name -> piece letter, from a FEN's placement."""
    board = {}
    for r, row in enumerate(fen.split()[0].split('/')):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                board['abcdefgh'[f] + str(8 - r)] = ch
                f += 1
    return board


def insufficient_material(fen):
    """No mate is possible: kings alone, a single minor piece, or bishops all
    on squares of one colour."""
    board = board_of(fen)
    others = {sq: p for sq, p in board.items() if p not in 'Kk'}
    if not others:
        return True
    kinds = {p.lower() for p in others.values()}
    if len(others) == 1 and kinds <= {'n', 'b'}:
        return True
    if kinds == {'b'}:
        colours = {('abcdefgh'.index(sq[0]) + int(sq[1])) % 2 for sq in others}
        return len(colours) == 1
    return False


def san_to_uci(san, fen, legal):
    """The legal move (in UCI text) that a SAN move names, or None."""
    board = board_of(fen)
    white = fen.split()[1] == 'w'
    text = re.sub(r'[+#!?]+$', '', san)
    if text in ('O-O', '0-0', 'O-O-O', '0-0-0'):
        rank = '1' if white else '8'
        target = ('e' + rank + ('g' if len(text) == 3 else 'c') + rank)
        return target if target in legal else None
    m = re.match(r'^([KQRBN])?([a-h])?([1-8])?x?([a-h][1-8])(?:=?([QRBNqrbn]))?$', text)
    if not m:
        return None
    piece, from_file, from_rank, to, promotion = m.groups()
    piece = piece or 'P'
    found = []
    for move in legal:
        p = board.get(move[:2], '')
        if p.upper() != piece or move[2:4] != to:
            continue
        if from_file and move[0] != from_file or from_rank and move[1] != from_rank:
            continue
        if (move[4:] or None) != (promotion.lower() if promotion else None):
            continue
        found.append(move)
    return found[0] if len(found) == 1 else None


def read_openings(path, seed):
    """The openings of three moves or more, shuffled: (name, SAN moves)."""
    openings = []
    name = None
    movetext = []
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            line = line.strip()
            m = re.match(r'^\[Event "(.*)"\]$', line)
            if m:
                name, movetext = m.group(1), []
            elif line.startswith('[') or not line:
                continue
            elif name is not None:
                movetext.append(line)
                if line.endswith('*'):
                    text = re.sub(r'\{[^}]*\}', ' ', ' '.join(movetext))
                    if len(re.findall(r'\d+\.', text)) >= 3:
                        words = [w for w in text.split()
                                 if not re.match(r'^(\d+\.+|\*|1-0|0-1|1/2-1/2|\$\d+)$', w)]
                        words = [re.sub(r'^\d+\.+', '', w) for w in words]
                        openings.append((name, words))
                    name = None
    random.Random(seed).shuffle(openings)
    return openings


# ---- one game ----

class Game:
    def __init__(self, number, opening, args, out):
        self.number = number
        self.opening_name, self.opening_san = opening
        self.kestrun_white = number % 2 == 1
        self.args = args
        self.out = out
        self.log_lines = []
        self.start = time.monotonic()
        self.faults = []            # Kestrun's
        self.opponent_faults = []
        self.result = '*'
        self.reason = ''
        self.moves = []
        self.lowest_at_move = None   # Kestrun's clock when it was to move: (seconds, ply)
        self.lowest_after = None     # and when its move arrived, before the increment
        self.lock = threading.Lock()

    def transcript(self, text):
        with self.lock:
            self.log_lines.append(f'{time.monotonic() - self.start:9.3f} {text}')

    def fault(self, kestrun, text):
        (self.faults if kestrun else self.opponent_faults).append(text)

    def watch_kestrun(self, line):
        if line.startswith('info string ') and BAD_INFO.search(line):
            self.fault(True, f'Kestrun said "{line}"')

    def play(self):
        a = self.args
        kestrun = opponent = referee = None
        try:
            gdir = os.path.join(self.out, f'game-{self.number}')
            os.makedirs(gdir, exist_ok=True)
            referee = Referee(a.referee_argv, gdir, self.transcript, os.path.join(gdir, 'referee.stderr'))
            kestrun = Engine('kestrun', [a.engine], a.rundir, self.transcript,
                             os.path.join(gdir, 'kestrun.stderr'))
            opponent = Engine('opponent', a.opponent_argv, gdir, self.transcript,
                              os.path.join(gdir, 'opponent.stderr'))
            ponder = [('Ponder', 'true')] if a.ponder else []
            kestrun.handshake(ponder + a.options, self.watch_kestrun)
            opponent.handshake(ponder + a.opponent_options)
            for e in (kestrun, opponent):
                e.send('ucinewgame')
            kestrun.ready(self.watch_kestrun)
            opponent.ready()
            self.opponent_id = opponent.id_name
            self.run(kestrun, opponent, referee)
        except EngineGone as e:
            # who ended is in the message; the game ends with it
            gone_kestrun = kestrun is not None and kestrun.gone
            self.fault(gone_kestrun, f'{e}')
            self.finish('0-1' if gone_kestrun == self.kestrun_white else '1-0', 'engine ended')
        except SetupError as e:
            self.fault(True, f'could not play: {e}')
        finally:
            for name, e in (('Kestrun', kestrun), ('opponent', opponent)):
                if e is None:
                    continue
                status = e.quit()
                if status != 0:
                    self.fault(e is kestrun, f'{name} exited with status {status}')
                if e is kestrun and os.path.getsize(e.stderr_path) > 0:
                    with open(e.stderr_path, 'rb') as f:
                        text = f.read(300).decode('utf-8', 'replace').replace('\n', ' | ')
                    self.fault(True, f'Kestrun wrote on stderr: {text}')
            if referee:
                referee.close()
            with open(os.path.join(self.out, f'game-{self.number}', 'transcript.txt'), 'w') as f:
                f.write('\n'.join(self.log_lines) + '\n')
        return self

    def finish(self, result, reason):
        if self.result == '*':
            self.result, self.reason = result, reason

    def run(self, kestrun, opponent, referee):
        a = self.args
        engines = [kestrun, opponent] if self.kestrun_white else [opponent, kestrun]   # by colour: White, Black
        # the opening, SAN read against the referee's legal moves
        for san in self.opening_san:
            fen, _, legal = referee.state(self.moves)
            move = san_to_uci(san, fen, legal)
            if move is None:
                raise SetupError(f'opening "{self.opening_name}": cannot read {san}')
            self.moves.append(move)
        book_plies = len(self.moves)
        clock = [a.tc, a.tc]
        pondering = [None, None]      # the move each engine ponders on
        seen = collections.Counter()
        state = None                  # the referee's answer for the moves as they stand
        while True:
            fen, in_check, legal = state or referee.state(self.moves)
            state = None
            fields = fen.split()
            c = 0 if fields[1] == 'w' else 1
            seen[' '.join(fields[:4])] += 1
            if not legal:
                if in_check:
                    self.finish('0-1' if c == 0 else '1-0', 'checkmate')
                else:
                    self.finish('1/2-1/2', 'stalemate')
            elif seen[' '.join(fields[:4])] >= 3:
                self.finish('1/2-1/2', 'threefold repetition')
            elif int(fields[4]) >= 100:
                self.finish('1/2-1/2', 'fifty-move rule')
            elif insufficient_material(fen):
                self.finish('1/2-1/2', 'insufficient material')
            elif len(self.moves) - book_plies >= a.max_plies:
                self.finish('1/2-1/2', f'adjudicated after {a.max_plies} plies')
            if self.result != '*':
                break
            e = engines[c]
            is_kestrun = e is kestrun
            watch = self.watch_kestrun if is_kestrun else None
            ply = len(self.moves) + 1
            if is_kestrun and (self.lowest_at_move is None or clock[c] < self.lowest_at_move[0]):
                self.lowest_at_move = (clock[c], ply)
            go = (f'wtime {int(clock[0] * 1000)} btime {int(clock[1] * 1000)} '
                  f'winc {int(a.inc * 1000)} binc {int(a.inc * 1000)}')
            started = None
            if pondering[c] is not None:
                if pondering[c] == self.moves[-1]:
                    started = e.send('ponderhit')
                else:
                    e.send('stop')
                    if not e.expect('bestmove', a.grace, watch):
                        self.fault(is_kestrun, f'ply {ply}: no bestmove after stop of a ponder search')
                        self.finish('0-1' if c == 0 else '1-0', 'no answer')
                        break
                pondering[c] = None
            if started is None:
                e.send(position_command(self.moves))
                started = e.send('go ' + go)
            r = e.expect('bestmove', clock[c] + a.grace, watch)
            if r is None:
                e.send('stop')
                r = e.expect('bestmove', a.grace, watch)
                if r is None:
                    self.fault(is_kestrun, f'ply {ply}: no answer to go {go}, nor to stop')
                    self.finish('0-1' if c == 0 else '1-0', 'no answer')
                    break
            arrived, line = r
            left = clock[c] - (arrived - started)
            if is_kestrun and (self.lowest_after is None or left < self.lowest_after[0]):
                self.lowest_after = (left, ply)
            words = line.split()
            move = words[1] if len(words) > 1 else ''
            if left < 0:
                self.fault(is_kestrun, f'ply {ply}: lost on time ({left:.3f} s left after {move})')
                self.finish('0-1' if c == 0 else '1-0', 'time forfeit')
                break
            if move not in legal:
                self.fault(is_kestrun, f'ply {ply}: illegal move {move!r} ({line}) after {position_command(self.moves)}')
                self.finish('0-1' if c == 0 else '1-0', 'illegal move')
                break
            clock[c] = left + a.inc
            self.moves.append(move)
            if a.ponder and len(words) >= 4 and words[2] == 'ponder':
                state = referee.state(self.moves)
                guess = words[3]
                if guess not in state[2]:
                    self.fault(is_kestrun, f'ply {ply}: illegal ponder move {guess!r} ({line})')
                else:
                    pondering[c] = guess
                    e.send(position_command(self.moves + [guess]))
                    e.send(f'go ponder wtime {int(clock[0] * 1000)} btime {int(clock[1] * 1000)} '
                           f'winc {int(a.inc * 1000)} binc {int(a.inc * 1000)}')
        # a search still pondering ends with its bestmove
        for c, e in enumerate(engines):
            if pondering[c] is not None and not e.gone:
                e.send('stop')
                if not e.expect('bestmove', a.grace, self.watch_kestrun if e is kestrun else None):
                    self.fault(e is kestrun, 'no bestmove after stop of a ponder search at the end of the game')

    def kestrun_points(self):
        if self.result == '1/2-1/2':
            return 0.5
        if self.result == '*':
            return None
        return 1.0 if (self.result == '1-0') == self.kestrun_white else 0.0


# ---- the match ----

def parse_options(values, what):
    options = []
    for v in values:
        if '=' not in v:
            raise SetupError(f'{what} {v}: expected NAME=VALUE')
        name, value = v.split('=', 1)
        options.append((name.strip(), value.strip()))
    return options


def prepare(args):
    if args.engine is None:
        args.engine = os.path.join(TOP, 'build', 'release', 'kestrun')
        if not os.access(args.engine, os.X_OK):
            subprocess.run([os.path.join(TOP, 'scripts', 'build.sh'), 'release'], stdout=subprocess.DEVNULL, check=False)
    args.engine = os.path.abspath(args.engine)
    if not os.access(args.engine, os.X_OK):
        raise SetupError(f'no engine at {args.engine}')
    if args.rundir is None:
        kind = os.path.basename(os.path.dirname(args.engine))
        args.rundir = os.path.join(TOP, 'run' if kind == 'release' else f'run-{kind}')
        r = subprocess.run([os.path.join(TOP, 'scripts', 'prepare-rundir.sh'), os.path.dirname(args.engine),
                            args.rundir], stdout=subprocess.DEVNULL, check=False)
        if r.returncode != 0:
            raise SetupError('prepare-rundir.sh failed')
    if not os.path.isdir(args.rundir):
        raise SetupError(f'no run directory {args.rundir}')
    args.rundir = os.path.abspath(args.rundir)
    args.opponent_argv = shlex.split(args.opponent)
    args.referee_argv = shlex.split(args.referee)
    args.options = parse_options(args.option, '--option')
    opponent_options = parse_options(args.opponent_option, '--opponent-option')
    given = {n.lower() for n, _ in opponent_options}
    if args.elo is not None:
        opponent_options += [('UCI_LimitStrength', 'true'), ('UCI_Elo', str(args.elo))]
    for name, value in (('Threads', '1'), ('Hash', '16')):
        if name.lower() not in given:
            opponent_options.insert(0, (name, value))
    args.opponent_options = opponent_options
    if args.games < 1 or args.parallel < 1:
        raise SetupError('--games and --parallel need positive numbers')
    if args.out is None:
        args.out = tempfile.mkdtemp(prefix='kestrun-uci-match-')
    os.makedirs(args.out, exist_ok=True)
    args.out = os.path.abspath(args.out)
    openings = read_openings(args.openings, args.seed)
    if not openings:
        raise SetupError(f'no openings in {args.openings}')
    return openings


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n\n')[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog='\n\n'.join(__doc__.split('\n\n')[1:]))
    p.add_argument('--games', type=int, default=4)
    p.add_argument('--parallel', type=int, default=1)
    p.add_argument('--tc', type=float, default=10.0)
    p.add_argument('--inc', type=float, default=0.1)
    p.add_argument('--ponder', action='store_true')
    p.add_argument('--engine')
    p.add_argument('--rundir')
    p.add_argument('--option', action='append', default=[])
    p.add_argument('--opponent', default='/usr/games/stockfish')
    p.add_argument('--opponent-name')
    p.add_argument('--opponent-option', action='append', default=[])
    p.add_argument('--elo', type=int)
    p.add_argument('--referee', default='/usr/games/stockfish')
    p.add_argument('--openings', default=os.path.join(TOP, 'data', 'book', 'openings.pgn'))
    p.add_argument('--seed', type=int, default=int(time.time()))
    p.add_argument('--max-plies', type=int, default=400)
    p.add_argument('--grace', type=float, default=3.0)
    p.add_argument('--out')
    args = p.parse_args()
    try:
        openings = prepare(args)
    except (SetupError, OSError) as e:
        print(f'uci-match.py: {e}', file=sys.stderr)
        return 2

    label = args.opponent_name or os.path.basename(args.opponent_argv[0])
    if args.elo is not None:
        label += f' (UCI_Elo {args.elo})'
    print(f'Kestrun (UCI) vs {label}: {args.games} games, {args.tc:g} + {args.inc:g} s'
          f'{", pondering" if args.ponder else ""}, {min(args.parallel, args.games)} at a time; logs in {args.out}',
          flush=True)
    games = [Game(n, openings[((n - 1) // 2) % len(openings)], args, args.out) for n in range(1, args.games + 1)]
    report = open(os.path.join(args.out, 'report.txt'), 'w')

    def note(text):
        print(text, flush=True)
        report.write(text + '\n')

    with ThreadPoolExecutor(max_workers=args.parallel) as pool:
        for g in pool.map(Game.play, games):
            clock = f', lowest clock {g.lowest_at_move[0]:.2f} s' if g.lowest_at_move else ''
            note(f'game {g.number}: Kestrun {"White" if g.kestrun_white else "Black"}, "{g.opening_name}": '
                 f'{g.result} {g.reason}, {len(g.moves)} plies{clock}')
            for f in g.faults:
                note(f'FAULT game {g.number}: {f}')
            for f in g.opponent_faults:
                note(f'opponent fault: game {g.number}: {f}')
    with open(os.path.join(args.out, 'games.txt'), 'w') as f:
        for g in games:
            f.write(f'{g.number} {"kestrun-white" if g.kestrun_white else "kestrun-black"} {g.result} '
                    f'{position_command(g.moves)}\n')

    points = [g.kestrun_points() for g in games]
    wins = points.count(1.0)
    draws = points.count(0.5)
    losses = points.count(0.0)
    played = wins + draws + losses
    faults = sum(len(g.faults) for g in games)
    if not args.opponent_name and games and getattr(games[0], 'opponent_id', None):
        label = games[0].opponent_id + (f' (UCI_Elo {args.elo})' if args.elo is not None else '')
    at_move = [(g.lowest_at_move, g.number) for g in games if g.lowest_at_move]
    after = [(g.lowest_after, g.number) for g in games if g.lowest_after]
    if at_move:
        (low, ply), n = min(at_move)
        (low_after, ply_after), n_after = min(after)
        note(f'Lowest clock of Kestrun at a move: {low:.3f} s (game {n}, ply {ply}); '
             f'when its move arrived: {low_after:.3f} s (game {n_after}, ply {ply_after})')
    if played < len(games):
        note(f'FAULT {len(games) - played} of {len(games)} games were not finished')
        faults += 1
    note(f'Score of Kestrun vs {label}: +{wins} ={draws} -{losses}, {wins + draws / 2:g}/{played}')
    if played:
        # the logistic rating difference that expects this score, with a 95 % margin from the games' spread
        share = (wins + draws / 2) / played
        if 0 < share < 1:
            spread = math.sqrt(max(wins * (1 - share) ** 2 + draws * (0.5 - share) ** 2 + losses * share ** 2, 0) / played)
            def elo(x):
                x = min(max(x, 1e-6), 1 - 1e-6)
                return -400 * math.log10(1 / x - 1)
            margin = 1.96 * spread / math.sqrt(played)
            note(f'Elo difference of Kestrun: {elo(share):+.0f} (95 % from {elo(share - margin):+.0f} '
                 f'to {elo(share + margin):+.0f})')
        else:
            note('Elo difference of Kestrun: out of reach of a score of ' + ('all' if share == 1 else 'none'))
    note(f'Kestrun faults: {faults}')
    report.close()
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
