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
    --nodes N            every move is a search of N nodes (go nodes N) instead of the clocks
    --self               Kestrun against itself: the opponent is the same binary with the same
                         run directory and options, its faults count as Kestrun's, and every
                         game has an opening of its own
    --engine PATH        the Kestrun binary (default build/release/kestrun, built first)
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
    --fens FILE          start positions instead, one FEN a line, in the file's order
    --kestrun-to-move    with --fens: every position once, Kestrun playing the side to move
    --seed N             choice of openings (default: from the clock)
    --max-plies N        a game still going after N plies is adjudicated a draw (default 400)
    --grace SECONDS      how long past its clock an engine may stay silent before it is
                         told to stop and, still silent, counted as not answering (default 3)
    --out DIR            transcripts and the report (default: a new temp dir)
    --self-test          checks the runner's own board (perft counts) and its check of the
                         variations on small cases, and plays nothing

The report also gives the rating difference the score implies, with a 95 %
margin (for calibrating levels: Kestrun at UCI_Elo X against stockfish at X).

Faults of Kestrun: an illegal move or ponder move, a loss on time, no answer,
a crash or an exit status other than 0, any output on standard error, an
info string that refuses what the runner sent (illegal, refused, unknown,
cannot), and in every info line a variation that does not replay from the
position searched: a move that is not legal, or moves past a threefold
repetition (the game's moves counted), the fifty-move rule, mate or
stalemate; and a bestmove that is not the first move of the last variation
shown. The variations are replayed on the runner's own board once the games
are over. The report gives the score, every fault, and the lowest clock
Kestrun had when it was to move and when its move arrived.

Exit status: 0 when Kestrun made no fault, 1 when it did, 2 when the match
could not be run.
"""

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

from lib import TOP, argument_parser, engine_and_rundir
from rules import FIFTY_MOVE_PLIES, START_FEN, Position, insufficient_material, perft, san_to_uci

BAD_INFO = re.compile(r'illegal|refused|unknown|cannot|not enough', re.IGNORECASE)
HANDSHAKE_SECONDS = 30   # uciok and readyok; a sanitized build loading its tables is slow
NODES_SEARCH_SECONDS = 60   # a search of --nodes nodes that has not answered by then never will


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
        self.kestrun = False     # a Kestrun engine: its faults count and its variations are checked
        self.watch = None        # what is done with each of its lines
        self.search = None       # the search it runs: its root, its variations and its bestmove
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

    def state(self, moves, base=None):
        """(fen, in_check, legal moves) after the moves from the start position (or the FEN base)."""
        e = self.engine
        e.send(position_command(moves, base))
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


def position_command(moves, base=None):
    start = f'position fen {base}' if base else 'position startpos'
    return start + (' moves ' + ' '.join(moves) if moves else '')


def read_fens(path):
    """The start positions of a FEN file, as openings without moves: (FEN, [])."""
    with open(path, encoding='utf-8') as f:
        return [(line.strip(), []) for line in f if line.strip() and not line.startswith('#')]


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


# ---- the variations the engines show ----

def game_positions(start_fen, moves):
    """The positions of the game, the start first, and their keys counted."""
    positions = [Position(start_fen)]
    for m in moves:
        nxt = positions[-1].play(m)
        if nxt is None:
            raise SetupError(f'the game has no legal move {m} after {len(positions) - 1} plies')
        positions.append(nxt)
    return positions


def variation_fault(positions, line):
    """What is wrong with the variation of an info line shown in the last of
    the positions (the earlier ones are the game before it), or None: a move
    that is not legal, or moves past a position that ends the game."""
    words = line.split()
    if 'pv' not in words:
        return None
    pv = words[words.index('pv') + 1:]
    seen = collections.Counter(p.key() for p in positions)
    here = positions[-1]
    for i, move in enumerate(pv):
        if i > 0 and seen[here.key()] >= 3:
            return f'goes on past a threefold repetition after {i} moves (with {move})'
        if i > 0 and here.halfmove >= FIFTY_MOVE_PLIES:
            return f'goes on past the fifty-move rule after {i} moves (with {move})'
        nxt = here.play(move)
        if nxt is None:
            if not here.legal_moves():
                ending = 'mate' if here.in_check() else 'stalemate'
                return f'goes on past {ending} after {i} moves (with {move})'
            return f'move {i + 1}, {move}, is not legal there'
        here = nxt
        seen[here.key()] += 1
    return None


# ---- one game ----

class Game:
    def __init__(self, number, opening, args, out):
        self.number = number
        self.opening_name, self.opening_san = opening
        self.kestrun_white = number % 2 == 1
        self.base = self.opening_name if args.fens else None   # the start position's FEN, or the start position
        if args.kestrun_to_move:
            self.kestrun_white = self.base.split()[1] == 'w'
        self.args = args
        self.out = out
        self.log_lines = []
        self.start = time.monotonic()
        self.faults = []            # Kestrun's
        self.opponent_faults = []
        self.result = '*'
        self.reason = ''
        self.moves = []
        self.start_fen = self.base or START_FEN   # the position the moves start from
        self.searches = []           # Kestrun's searches, for the check of their variations
        self.faults_noted = 0        # faults already in the report
        self.lowest_at_move = None   # Kestrun's clock when it was to move: (seconds, ply)
        self.lowest_after = None     # and when its move arrived, before the increment
        self.lock = threading.Lock()

    def transcript(self, text):
        with self.lock:
            self.log_lines.append(f'{time.monotonic() - self.start:9.3f} {text}')

    def fault(self, kestrun, text):
        (self.faults if kestrun else self.opponent_faults).append(text)

    def watcher(self, e):
        """What is done with each line a Kestrun engine writes: an info string
        refusing what was sent is a fault, and the variations and the bestmove
        of each search are kept, to be checked once the match is over."""
        def seen(line):
            if line.startswith('info string '):
                if BAD_INFO.search(line):
                    self.fault(True, f'{e.name} said "{line}"')
                return
            search = e.search
            if search is None:
                return
            if line.startswith('info ') and ' pv ' in line:
                search['lines'].append(line)
            elif line.startswith('bestmove'):
                words = line.split()
                search['best'] = words[1] if len(words) > 1 else ''
                e.search = None
        return seen

    def begin_search(self, e, moves):
        """e is about to search the position after the moves."""
        if e.kestrun:
            e.search = {'moves': list(moves), 'lines': [], 'best': None, 'engine': e.name}
            self.searches.append(e.search)

    def play(self):
        a = self.args
        kestrun = opponent = referee = None
        try:
            gdir = os.path.join(self.out, f'game-{self.number}')
            os.makedirs(gdir, exist_ok=True)
            referee = Referee(a.referee_argv, gdir, self.transcript, os.path.join(gdir, 'referee.stderr'))
            kestrun = Engine('kestrun', [a.engine], a.rundir, self.transcript,
                             os.path.join(gdir, 'kestrun.stderr'))
            kestrun.kestrun = True
            if a.self_play:
                opponent = Engine('kestrun-2', [a.engine], a.rundir, self.transcript,
                                  os.path.join(gdir, 'kestrun-2.stderr'))
                opponent.kestrun = True
            else:
                opponent = Engine('opponent', a.opponent_argv, gdir, self.transcript,
                                  os.path.join(gdir, 'opponent.stderr'))
            for e in (kestrun, opponent):
                e.watch = self.watcher(e) if e.kestrun else None
            ponder = [('Ponder', 'true')] if a.ponder else []
            kestrun.handshake(ponder + a.options, kestrun.watch)
            opponent.handshake(ponder + a.opponent_options, opponent.watch)
            for e in (kestrun, opponent):
                e.send('ucinewgame')
            for e in (kestrun, opponent):
                e.ready(e.watch)
            self.opponent_id = opponent.id_name
            self.run(kestrun, opponent, referee)
        except EngineGone as e:
            # who ended is in the message; the game ends with it, lost by the side that ended
            gone = kestrun if kestrun is not None and kestrun.gone else opponent
            self.fault(gone is not None and gone.kestrun, f'{e}')
            white_gone = (gone is kestrun) == self.kestrun_white
            self.finish('0-1' if white_gone else '1-0', 'engine ended')
        except SetupError as e:
            self.fault(True, f'could not play: {e}')
        finally:
            for e in (kestrun, opponent):
                if e is None:
                    continue
                status = e.quit()
                if status != 0:
                    self.fault(e.kestrun, f'{e.name} exited with status {status}')
                if e.kestrun and os.path.getsize(e.stderr_path) > 0:
                    with open(e.stderr_path, 'rb') as f:
                        text = f.read(300).decode('utf-8', 'replace').replace('\n', ' | ')
                    self.fault(True, f'{e.name} wrote on stderr: {text}')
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
            fen, _, legal = referee.state(self.moves, self.base)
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
            fen, in_check, legal = state or referee.state(self.moves, self.base)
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
            is_kestrun = e.kestrun
            watch = e.watch
            ply = len(self.moves) + 1
            on_clock = not a.nodes
            if on_clock and is_kestrun and (self.lowest_at_move is None or clock[c] < self.lowest_at_move[0]):
                self.lowest_at_move = (clock[c], ply)
            if a.nodes:
                go = f'nodes {a.nodes}'
            else:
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
                e.send(position_command(self.moves, self.base))
                self.begin_search(e, self.moves)
                started = e.send('go ' + go)
            r = e.expect('bestmove', (NODES_SEARCH_SECONDS if a.nodes else clock[c]) + a.grace, watch)
            if r is None:
                e.send('stop')
                r = e.expect('bestmove', a.grace, watch)
                if r is None:
                    self.fault(is_kestrun, f'ply {ply}: no answer to go {go}, nor to stop')
                    self.finish('0-1' if c == 0 else '1-0', 'no answer')
                    break
            arrived, line = r
            left = clock[c] - (arrived - started)
            if on_clock and is_kestrun and (self.lowest_after is None or left < self.lowest_after[0]):
                self.lowest_after = (left, ply)
            words = line.split()
            move = words[1] if len(words) > 1 else ''
            if on_clock and left < 0:
                self.fault(is_kestrun, f'ply {ply}: lost on time ({left:.3f} s left after {move})')
                self.finish('0-1' if c == 0 else '1-0', 'time forfeit')
                break
            if move not in legal:
                self.fault(is_kestrun, f'ply {ply}: illegal move {move!r} ({line}) after {position_command(self.moves, self.base)}')
                self.finish('0-1' if c == 0 else '1-0', 'illegal move')
                break
            if on_clock:
                clock[c] = left + a.inc
            self.moves.append(move)
            if a.ponder and len(words) >= 4 and words[2] == 'ponder':
                state = referee.state(self.moves, self.base)
                guess = words[3]
                if guess not in state[2]:
                    self.fault(is_kestrun, f'ply {ply}: illegal ponder move {guess!r} ({line})')
                else:
                    pondering[c] = guess
                    e.send(position_command(self.moves + [guess], self.base))
                    self.begin_search(e, self.moves + [guess])
                    e.send(f'go ponder wtime {int(clock[0] * 1000)} btime {int(clock[1] * 1000)} '
                           f'winc {int(a.inc * 1000)} binc {int(a.inc * 1000)}')
        # a search still pondering ends with its bestmove
        for c, e in enumerate(engines):
            if pondering[c] is not None and not e.gone:
                e.send('stop')
                if not e.expect('bestmove', a.grace, e.watch):
                    self.fault(e.kestrun, 'no bestmove after stop of a ponder search at the end of the game')

    def kestrun_points(self):
        if self.result == '1/2-1/2':
            return 0.5
        if self.result == '*':
            return None
        return 1.0 if (self.result == '1-0') == self.kestrun_white else 0.0


def first_pv_move(line):
    words = line.split()
    return words[words.index('pv') + 1] if 'pv' in words and words.index('pv') + 1 < len(words) else None


def multipv_of(line):
    words = line.split()
    return int(words[words.index('multipv') + 1]) if 'multipv' in words else 1


def check_variations(games):
    """Replays every variation Kestrun showed from the position its search
    started from: a move that is not legal, or moves past a threefold
    repetition, the fifty-move rule, mate or stalemate are faults, and so is a
    bestmove that is not the first move of the last variation shown (of the
    best line, with several). Returns the info lines and searches checked."""
    lines = searches = 0
    for g in games:
        try:
            positions = game_positions(g.start_fen, g.moves)
        except SetupError as e:
            g.faults.append(f'the variations cannot be checked: {e}')
            continue
        for search in g.searches:
            moves = search['moves']
            known = 0   # plies that are the game's own (a ponder search adds its guess)
            while known < min(len(moves), len(g.moves)) and moves[known] == g.moves[known]:
                known += 1
            root = positions[:known + 1]
            for m in moves[known:]:
                root.append(root[-1].play(m))
            if root[-1] is None:
                continue   # a ponder move the referee refused: a fault of its own already
            searches += 1
            where = f'ply {len(moves) + 1} ({search["engine"]})'
            for line in search['lines']:
                lines += 1
                fault = variation_fault(root, line)
                if fault:
                    g.faults.append(f'{where}: the variation {fault}: {line[:300]}')
            best = search['best']
            shown = [line for line in search['lines'] if multipv_of(line) == 1]
            if best and best != '0000' and shown and first_pv_move(shown[-1]) != best:
                g.faults.append(f'{where}: bestmove {best} is not the first move of the last variation shown: '
                                f'{shown[-1][:300]}')
    return lines, searches


def self_test():
    """The board against known perft counts, and the variation check on small cases."""
    failures = []
    perfts = [(START_FEN, 3, 8902),
              ('r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1', 2, 2039),
              ('8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1', 3, 2812),
              ('r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1', 2, 264),
              ('rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8', 2, 1486)]
    for fen, depth, expected in perfts:
        got = perft(Position(fen), depth)
        if got != expected:
            failures.append(f'perft {depth} of {fen}: {got}, not {expected}')
    knights = 'g1f3 g8f6 f3g1 f6g8'
    # start, game moves, variation, the beginning of the fault or None
    cases = [
        (START_FEN, '', 'g1f3 g8f6 f3g1 f6g8 e2e4', None),
        (START_FEN, '', f'{knights} {knights} e2e4', 'goes on past a threefold repetition after 8'),
        (START_FEN, knights, f'{knights} e2e4', 'goes on past a threefold repetition after 4'),
        (START_FEN, knights, f'{knights}', None),
        (START_FEN, 'e2e4', 'g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1 d7d5', 'goes on past a threefold repetition after 8'),
        ('rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 'e2e4',
         'g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3', 'goes on past a threefold repetition after 9'),
        ('4k3/8/8/8/8/8/4P3/R3K3 w - - 97 80', '', 'a1a2 e8d8 a2a1 d8e8', 'goes on past the fifty-move rule after 3'),
        ('4k3/8/8/8/8/8/4P3/R3K3 w - - 97 80', '', 'e2e4 e8d8 a1a2 d8e8', None),
        (START_FEN, '', 'f2f3 e7e5 g2g4 d8h4 e1f2', 'goes on past mate after 4'),
        ('7k/8/6Q1/8/8/8/8/K7 w - - 0 1', '', 'g6f7 h8h7', 'goes on past stalemate after 1'),
        (START_FEN, '', 'e2e4 e2e4', 'move 2, e2e4, is not legal'),
        ('4k3/8/8/8/8/8/8/4K2R w K - 0 1', '', 'e1g1 e8d8', None),
        ('4k3/8/8/8/8/5r2/8/4K2R w K - 0 1', '', 'e1g1', 'move 1, e1g1, is not legal'),   # through check
        ('4k3/P7/8/8/8/8/8/4K3 w - - 0 1', '', 'a7a8q e8d7 a8a4', None),
    ]
    for fen, game, pv, expected in cases:
        positions = game_positions(fen, game.split())
        got = variation_fault(positions, 'info depth 1 score cp 0 pv ' + pv)
        if (got is None) != (expected is None) or (got and not got.startswith(expected)):
            failures.append(f'{fen} moves {game} pv {pv}: {got!r}, not {expected!r}')
    for f in failures:
        print(f'FAILED {f}')
    print(f'self-test: {len(perfts)} perft counts, {len(cases)} variations: {len(failures)} failures')
    return 1 if failures else 0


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
    chosen = engine_and_rundir(args.engine, args.rundir, 'uci-match.py')
    if chosen is None:
        raise SystemExit(2)   # lib.sh has said why
    args.engine, args.rundir = chosen
    if args.self_play:
        args.opponent = args.engine
    if args.nodes is not None and (args.nodes < 1 or args.ponder):
        raise SetupError('--nodes needs a positive count and no --ponder')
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
    args.opponent_options = args.options if args.self_play else opponent_options
    if args.games < 1 or args.parallel < 1:
        raise SetupError('--games and --parallel need positive numbers')
    if args.out is None:
        args.out = tempfile.mkdtemp(prefix='kestrun-uci-match-')
    os.makedirs(args.out, exist_ok=True)
    args.out = os.path.abspath(args.out)
    if args.kestrun_to_move and not args.fens:
        raise SetupError('--kestrun-to-move needs --fens')
    openings = read_fens(args.fens) if args.fens else read_openings(args.openings, args.seed)
    if not openings:
        raise SetupError(f'no openings in {args.fens or args.openings}')
    return openings


def main():
    p = argument_parser(__doc__)
    p.add_argument('--games', type=int, default=4)
    p.add_argument('--parallel', type=int, default=1)
    p.add_argument('--tc', type=float, default=10.0)
    p.add_argument('--inc', type=float, default=0.1)
    p.add_argument('--ponder', action='store_true')
    p.add_argument('--nodes', type=int)
    p.add_argument('--self', dest='self_play', action='store_true')
    p.add_argument('--self-test', action='store_true')
    p.add_argument('--engine')
    p.add_argument('--rundir')
    p.add_argument('--option', action='append', default=[])
    p.add_argument('--opponent', default='/usr/games/stockfish')
    p.add_argument('--opponent-name')
    p.add_argument('--opponent-option', action='append', default=[])
    p.add_argument('--elo', type=int)
    p.add_argument('--referee', default='/usr/games/stockfish')
    p.add_argument('--openings', default=os.path.join(TOP, 'data', 'book', 'openings.pgn'))
    p.add_argument('--fens')
    p.add_argument('--kestrun-to-move', action='store_true')
    p.add_argument('--seed', type=int, default=int(time.time()))
    p.add_argument('--max-plies', type=int, default=400)
    p.add_argument('--grace', type=float, default=3.0)
    p.add_argument('--out')
    args = p.parse_args()
    if args.self_test:
        return self_test()
    try:
        openings = prepare(args)
    except (SetupError, OSError) as e:
        print(f'uci-match.py: {e}', file=sys.stderr)
        return 2

    label = 'Kestrun' if args.self_play else args.opponent_name or os.path.basename(args.opponent_argv[0])
    if args.elo is not None:
        label += f' (UCI_Elo {args.elo})'
    limit = f'{args.nodes} nodes a move' if args.nodes else f'{args.tc:g} + {args.inc:g} s'
    print(f'Kestrun (UCI) vs {label}: {args.games} games, {limit}'
          f'{", pondering" if args.ponder else ""}, {min(args.parallel, args.games)} at a time; logs in {args.out}',
          flush=True)
    # against itself the colours tell nothing: every game has an opening of its own
    per_opening = 1 if args.self_play or args.kestrun_to_move else 2
    games = [Game(n, openings[((n - 1) // per_opening) % len(openings)], args, args.out)
             for n in range(1, args.games + 1)]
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
            g.faults_noted = len(g.faults)
            for f in g.opponent_faults:
                note(f'opponent fault: game {g.number}: {f}')
    with open(os.path.join(args.out, 'games.txt'), 'w') as f:
        for g in games:
            f.write(f'{g.number} {"kestrun-white" if g.kestrun_white else "kestrun-black"} {g.result} '
                    f'{position_command(g.moves, g.base)}\n')

    lines, searches = check_variations(games)
    for g in games:
        for f in g.faults[g.faults_noted:]:
            note(f'FAULT game {g.number}: {f}')
    shown = sum(len(g.faults) - g.faults_noted for g in games)
    note(f'Variations checked: {lines} info lines of {searches} searches, {shown} '
         f'{"fault" if shown == 1 else "faults"} (a move not legal, moves past the end of the game, '
         f'a bestmove not the first move of the last variation)')

    points = [g.kestrun_points() for g in games]
    wins = points.count(1.0)
    draws = points.count(0.5)
    losses = points.count(0.0)
    played = wins + draws + losses
    faults = sum(len(g.faults) for g in games)
    if not args.opponent_name and not args.self_play and games and getattr(games[0], 'opponent_id', None):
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
