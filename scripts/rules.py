"""The rules of ordinary chess, as far as the scripts that check engines need
them: a board of their own (squares a1 = 0 .. h8 = 63, men as FEN letters,
'.' empty) that plays UCI moves and knows check, mate, stalemate and the
repetition key, and on it perft, insufficient material and SAN moves. The
match runner replays every variation an engine shows on it, without asking
its referee; the Syzygy check makes legal positions with it."""

import re

FILES = 'abcdefgh'
KNIGHT_STEPS = ((1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2))
KING_STEPS = ((1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1))
ROOK_LINES = ((1, 0), (-1, 0), (0, 1), (0, -1))
BISHOP_LINES = ((1, 1), (1, -1), (-1, 1), (-1, -1))
START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
FIFTY_MOVE_PLIES = 100
UCI_MOVE = re.compile(r'^[a-h][1-8][a-h][1-8][qrbn]?$')


def square(text):
    return FILES.index(text[0]) + 8 * (int(text[1]) - 1)


def square_name(s):
    return FILES[s % 8] + str(s // 8 + 1)


def step(s, df, dr):
    """The square df files and dr ranks from s, or None off the board."""
    f, r = s % 8 + df, s // 8 + dr
    return f + 8 * r if 0 <= f < 8 and 0 <= r < 8 else None


def own(piece, white):
    return piece != '.' and piece.isupper() == white


class Position:
    """A position of ordinary chess, with what the rules of its ending need."""

    def __init__(self, fen=START_FEN):
        fields = fen.split()
        self.board = ['.'] * 64
        for r, row in enumerate(fields[0].split('/')):
            f = 0
            for ch in row:
                if ch.isdigit():
                    f += int(ch)
                else:
                    self.board[f + 8 * (7 - r)] = ch
                    f += 1
        self.white = fields[1] == 'w'
        self.castling = '' if len(fields) < 3 or fields[2] == '-' else fields[2]
        self.ep = square(fields[3]) if len(fields) > 3 and fields[3] != '-' else None
        self.halfmove = int(fields[4]) if len(fields) > 4 and fields[4].isdigit() else 0

    def copy(self):
        p = Position.__new__(Position)
        p.board, p.white, p.castling, p.ep, p.halfmove = self.board[:], self.white, self.castling, self.ep, self.halfmove
        return p

    def attacked(self, s, by_white):
        """Whether a man of by_white attacks square s."""
        b = self.board
        pawn, knight, king = ('P', 'N', 'K') if by_white else ('p', 'n', 'k')
        for df in (-1, 1):
            t = step(s, df, -1 if by_white else 1)
            if t is not None and b[t] == pawn:
                return True
        for df, dr in KNIGHT_STEPS:
            t = step(s, df, dr)
            if t is not None and b[t] == knight:
                return True
        for df, dr in KING_STEPS:
            t = step(s, df, dr)
            if t is not None and b[t] == king:
                return True
        for lines, sliders in ((ROOK_LINES, 'RQ'), (BISHOP_LINES, 'BQ')):
            sliders = sliders if by_white else sliders.lower()
            for df, dr in lines:
                t = step(s, df, dr)
                while t is not None:
                    if b[t] != '.':
                        if b[t] in sliders:
                            return True
                        break
                    t = step(t, df, dr)
        return False

    def in_check(self):
        king = self.board.index('K' if self.white else 'k')
        return self.attacked(king, not self.white)

    def targets(self, s):
        """The moves of the man on s as the rules of its kind allow them,
        before the test of the own king: UCI texts."""
        b, white, piece = self.board, self.white, self.board[s]
        kind = piece.upper()
        moves = []
        if kind == 'P':
            forward = 1 if white else -1
            last = 7 if white else 0
            def add(t):
                if t // 8 == last:
                    moves.extend(square_name(s) + square_name(t) + q for q in 'qrbn')
                else:
                    moves.append(square_name(s) + square_name(t))
            one = step(s, 0, forward)
            if one is not None and b[one] == '.':
                add(one)
                two = step(s, 0, 2 * forward)
                if s // 8 == (1 if white else 6) and b[two] == '.':
                    add(two)
            for df in (-1, 1):
                t = step(s, df, forward)
                if t is not None and ((b[t] != '.' and not own(b[t], white)) or t == self.ep):
                    add(t)
            return moves
        if kind in 'NK':
            for df, dr in (KNIGHT_STEPS if kind == 'N' else KING_STEPS):
                t = step(s, df, dr)
                if t is not None and not own(b[t], white):
                    moves.append(square_name(s) + square_name(t))
            if kind == 'K':
                moves.extend(self.castlings(s))
            return moves
        lines = {'R': ROOK_LINES, 'B': BISHOP_LINES, 'Q': ROOK_LINES + BISHOP_LINES}[kind]
        for df, dr in lines:
            t = step(s, df, dr)
            while t is not None and not own(b[t], white):
                moves.append(square_name(s) + square_name(t))
                if b[t] != '.':
                    break
                t = step(t, df, dr)
        return moves

    def castlings(self, s):
        """The king's castlings from s: the right, the rook, empty squares between,
        and no square the king stands on or passes attacked."""
        white, b = self.white, self.board
        home = 4 if white else 60
        if s != home:
            return []
        moves = []
        for right, rook, between, passed, to in (('K', 7, (5, 6), 5, 6), ('Q', 0, (3, 2, 1), 3, 2)):
            rook += home - 4
            if (right if white else right.lower()) not in self.castling or b[rook] != ('R' if white else 'r'):
                continue
            if any(b[x + home - 4] != '.' for x in between):
                continue
            if self.attacked(home, not white) or self.attacked(passed + home - 4, not white):
                continue
            moves.append(square_name(home) + square_name(to + home - 4))
        return moves

    def play(self, move):
        """The position after the UCI move, or None when it is no legal move here."""
        if not UCI_MOVE.match(move):
            return None
        s, t = square(move[:2]), square(move[2:4])
        if not own(self.board[s], self.white) or move not in self.targets(s):
            return None
        p = self.copy()
        b = p.board
        piece = b[s]
        kind = piece.upper()
        taken = b[t] != '.'
        if kind == 'P' and t == self.ep:
            b[t - 8 if self.white else t + 8] = '.'
            taken = True
        b[t], b[s] = piece, '.'
        if len(move) == 5:
            b[t] = move[4].upper() if self.white else move[4]
        if kind == 'K' and abs(t - s) == 2:
            rook_from, rook_to = (s + 3, s + 1) if t > s else (s - 4, s - 1)
            b[rook_to], b[rook_from] = b[rook_from], '.'
        lost = ''
        if kind == 'K':
            lost += 'KQ' if self.white else 'kq'
        for corner, right in ((0, 'Q'), (7, 'K'), (56, 'q'), (63, 'k')):
            if corner in (s, t):
                lost += right
        p.castling = ''.join(c for c in self.castling if c not in lost)
        p.ep = (s + t) // 2 if kind == 'P' and abs(t - s) == 16 else None
        p.halfmove = 0 if kind == 'P' or taken else self.halfmove + 1
        p.white = not self.white
        king = b.index('K' if self.white else 'k')
        if p.attacked(king, p.white):
            return None
        return p

    def legal_moves(self):
        return [m for s in range(64) if own(self.board[s], self.white)
                for m in self.targets(s) if self.play(m) is not None]

    def key(self):
        """What makes two positions the same for the repetition rule: the men,
        the side to move, the castling rights, and an en-passant square only
        when a pawn stands ready to take there."""
        ep = None
        if self.ep is not None:
            pawn = self.ep - 8 if self.white else self.ep + 8   # the pawn that made the double step
            taker = 'P' if self.white else 'p'
            if any(t is not None and self.board[t] == taker for t in (step(pawn, -1, 0), step(pawn, 1, 0))):
                ep = self.ep
        return (tuple(self.board), self.white, ''.join(sorted(self.castling)), ep)


def perft(p, depth):
    if depth == 0:
        return 1
    return sum(perft(p.play(m), depth - 1) for m in p.legal_moves())


def insufficient_material(fen):
    """No mate is possible: kings alone, a single minor piece, or bishops all
    on squares of one colour."""
    others = {s: p for s, p in enumerate(Position(fen).board) if p not in '.Kk'}
    if not others:
        return True
    kinds = {p.lower() for p in others.values()}
    if len(others) == 1 and kinds <= {'n', 'b'}:
        return True
    if kinds == {'b'}:
        colours = {(s % 8 + s // 8) % 2 for s in others}
        return len(colours) == 1
    return False


def san_to_uci(san, fen, legal):
    """The legal move (in UCI text) that a SAN move names, or None."""
    board = Position(fen).board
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
        p = board[square(move[:2])]
        if p.upper() != piece or move[2:4] != to:
            continue
        if from_file and move[0] != from_file or from_rank and move[1] != from_rank:
            continue
        if (move[4:] or None) != (promotion.lower() if promotion else None):
            continue
        found.append(move)
    return found[0] if len(found) == 1 else None
