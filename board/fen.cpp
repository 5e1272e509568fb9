#include "board/fen.h"

#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/base/number.h"
#include "board/position.h"
#include "board/variant.h"

constexpr int MAX_MEN_PER_SIDE = 16;
constexpr int MAX_PAWNS_PER_SIDE = 8;

constexpr int WHITE_BACK_ROW = 7;   // rank 1
constexpr int BLACK_BACK_ROW = 0;   // rank 8

constexpr int MOST_PLIES_COUNTED = 9999;   // a halfmove clock this high says all a higher one would

namespace {

// The position being read, committed to the globals only when it is sound.
struct Reading {
    int colour[64];
    int piece[64];
    int side;
    int castle_rights;
    int rook_sq[4];    // indexed by right: 0 white king-side, 1 white queen-side, 2 black king-side, 3 black queen-side
    int ep_square;
};

int piece_from_letter(char lower) {
    switch (lower) {
    case 'p': return PAWN;
    case 'n': return KNIGHT;
    case 'b': return BISHOP;
    case 'r': return ROOK;
    case 'q': return QUEEN;
    case 'k': return KING;
    default: return EMPTY;
    }
}

// Reads the placement; returns the position in the text just after it, or
// nullptr when the placement is not 64 well-formed squares on eight ranks.
const char *read_placement(const char *p, Reading &r) {
    for (int sq = 0; sq < 64; sq++) {
        r.colour[sq] = EMPTY;
        r.piece[sq] = EMPTY;
    }
    int sq = 0;
    while (sq < 64) {
        char c = *p;
        if (c == '\0') return nullptr;            // text ends before h1
        p++;
        if (c >= '1' && c <= '8') {
            int run = c - '0';
            if (file_of(sq) + run > 8) return nullptr;   // a run may not spill into the next rank
            sq += run;
        } else if (c == '/') {
            if (file_of(sq) != 0) return nullptr;         // a rank with fewer than eight squares
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            bool white = c >= 'A' && c <= 'Z';
            int kind = piece_from_letter(white ? char(c - 'A' + 'a') : c);
            if (kind == EMPTY) return nullptr;            // not one of the twelve piece letters
            r.colour[sq] = white ? WHITE : BLACK;
            r.piece[sq] = kind;
            sq++;
        }
        // anything else (a rank separator of another kind, promotion marks) is skipped
    }
    // A ninth rank would be read as the side, castling and en-passant fields.
    if (*p == '/') return nullptr;
    return p;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A lower-case file letter followed by a rank digit begins the en-passant field.
bool starts_ep_field(const char *p) { return p[0] >= 'a' && p[0] <= 'h' && p[1] >= '1' && p[1] <= '8'; }

const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

int find_king(const Reading &r, int c) {
    for (int sq = 0; sq < 64; sq++)
        if (r.piece[sq] == KING && r.colour[sq] == c) return sq;
    return -1;
}

bool is_rook(const Reading &r, int sq, int c) { return r.piece[sq] == ROOK && r.colour[sq] == c; }

// The outermost rook of colour c on its back rank, beyond the king on the given wing.
int outermost_rook(const Reading &r, int c, bool king_side) {
    int back = c == WHITE ? WHITE_BACK_ROW : BLACK_BACK_ROW;
    int king = find_king(r, c);
    if (king < 0 || row_of(king) != back) return -1;
    if (king_side) {
        for (int f = 7; f > file_of(king); f--)
            if (is_rook(r, back * 8 + f, c)) return back * 8 + f;
    } else {
        for (int f = 0; f < file_of(king); f++)
            if (is_rook(r, back * 8 + f, c)) return back * 8 + f;
    }
    return -1;
}

void grant(Reading &r, int right_index, int rook_sq) {
    int bit = 1 << right_index;
    if (r.castle_rights & bit) return;     // a repeated letter counts once; the first rook named stays
    r.castle_rights |= bit;
    r.rook_sq[right_index] = rook_sq;
}

// Ordinary chess (and every variant but Chess960): KQkq name the corner rooks;
// a right is kept only when king and rook stand on their squares. The file
// letters of Shredder-FEN name them too (H and A for White, h and a for
// Black); a letter for any other file names a right ordinary chess has not.
// A lower-case file letter followed by a rank digit is the en-passant field.
const char *read_castling_normal(const char *p, Reading &r) {
    if (*p == '-') return p + 1;
    for (;; p++) {
        char c = *p;
        if (starts_ep_field(p)) return p;
        if (c == 'H') c = 'K';
        else if (c == 'A') c = 'Q';
        else if (c == 'h') c = 'k';
        else if (c == 'a') c = 'q';
        else if ((c >= 'B' && c <= 'G') || (c >= 'b' && c <= 'g')) continue;
        switch (c) {
        case 'K':
            if (r.piece[E1] == KING && r.colour[E1] == WHITE && is_rook(r, H1, WHITE)) grant(r, 0, H1);
            break;
        case 'Q':
            if (r.piece[E1] == KING && r.colour[E1] == WHITE && is_rook(r, A1, WHITE)) grant(r, 1, A1);
            break;
        case 'k':
            if (r.piece[E8] == KING && r.colour[E8] == BLACK && is_rook(r, H8, BLACK)) grant(r, 2, H8);
            break;
        case 'q':
            if (r.piece[E8] == KING && r.colour[E8] == BLACK && is_rook(r, A8, BLACK)) grant(r, 3, A8);
            break;
        default:
            return p;
        }
    }
}

// Chess960: KQkq name the outermost rook on that side of the king, a file
// letter (HAha, Shredder and X-FEN style) the rook on that file of the back
// rank. A lower-case file letter followed by a rank digit is the en-passant
// field, not a castling letter.
const char *read_castling_960(const char *p, Reading &r) {
    if (*p == '-') return p + 1;
    for (;; p++) {
        char c = *p;
        if (starts_ep_field(p)) return p;
        if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
            int col = (c == 'K' || c == 'Q') ? WHITE : BLACK;
            bool king_side = c == 'K' || c == 'k';
            int rook = outermost_rook(r, col, king_side);
            if (rook >= 0) grant(r, (col == WHITE ? 0 : 2) + (king_side ? 0 : 1), rook);
        } else if ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h')) {
            int col = c <= 'H' ? WHITE : BLACK;
            int back = col == WHITE ? WHITE_BACK_ROW : BLACK_BACK_ROW;
            int file = col == WHITE ? c - 'A' : c - 'a';
            int king = find_king(r, col);
            int rook = back * 8 + file;
            if (king >= 0 && row_of(king) == back && is_rook(r, rook, col) && file != file_of(king)) {
                bool king_side = file > file_of(king);
                grant(r, (col == WHITE ? 0 : 2) + (king_side ? 0 : 1), rook);
            }
        } else {
            return p;
        }
    }
}

// The en-passant square is kept only when the pawn that just made a double
// step is there and both squares it passed are empty.
int sensible_ep_square(const Reading &r, int sq) {
    if (r.side == WHITE) {   // Black's pawn went from rank 7 to rank 5
        if (row_of(sq) != 2) return -1;
        if (r.piece[sq + 8] != PAWN || r.colour[sq + 8] != BLACK) return -1;
        if (r.piece[sq] != EMPTY || r.piece[sq - 8] != EMPTY) return -1;
    } else {
        if (row_of(sq) != 5) return -1;
        if (r.piece[sq - 8] != PAWN || r.colour[sq - 8] != WHITE) return -1;
        if (r.piece[sq] != EMPTY || r.piece[sq + 8] != EMPTY) return -1;
    }
    return sq;
}

bool legal_looking(const Reading &r) {
    int kings[2] = {0, 0}, men[2] = {0, 0}, pawns[2] = {0, 0};
    for (int sq = 0; sq < 64; sq++) {
        if (r.piece[sq] == EMPTY) continue;
        int c = r.colour[sq];
        men[c]++;
        if (r.piece[sq] == KING) kings[c]++;
        if (r.piece[sq] == PAWN) {
            pawns[c]++;
            if (row_of(sq) == 0 || row_of(sq) == 7) return false;
        }
    }
    for (int c = 0; c < 2; c++)
        if (kings[c] != 1 || men[c] > MAX_MEN_PER_SIDE || pawns[c] > MAX_PAWNS_PER_SIDE) return false;
    return true;
}

}  // namespace

int setup_position(const char *text) {
    if (!text) return 0;
    Reading r;
    const char *p = read_placement(text, r);
    if (!p) return 0;
    if (!legal_looking(r)) return 0;

    // side to move: w or b, and nothing else. In the compact form the
    // castling field follows at once; a ninth square on the last rank is no
    // side letter, so it is refused here too.
    p = skip_blanks(p);
    if (*p != 'w' && *p != 'b') return 0;
    r.side = *p == 'w' ? WHITE : BLACK;
    p++;

    p = skip_blanks(p);
    r.castle_rights = 0;
    r.rook_sq[0] = H1;
    r.rook_sq[1] = A1;
    r.rook_sq[2] = H8;
    r.rook_sq[3] = A8;
    p = game_variant == VARIANT_FISCHERANDOM ? read_castling_960(p, r) : read_castling_normal(p, r);

    p = skip_blanks(p);
    r.ep_square = -1;
    if (p[0] >= 'a' && p[0] <= 'h' && p[1] >= '1' && p[1] <= '8') {
        r.ep_square = sensible_ep_square(r, (p[0] - 'a') + 8 * ('8' - p[1]));
        p += 2;
    } else if (*p == '-') {
        p++;
    }
    // Only the move counters may follow, after a blank: anything else means
    // the fields were not what they seemed.
    if (*p && !is_blank(*p)) return 0;
    // The halfmove clock, when there is one: the plies since the last capture
    // or pawn move, from which the fifty-move rule counts on. A clock that is
    // no number counts as none; the move number is not read.
    int64_t clock = 0;
    read_leading_integer(p, clock);
    const int plies = clamp_to_int(clock, 0, MOST_PLIES_COUNTED);

    // The side that is not to move may not be in check: its king could be taken.
    {
        int saved_colour[64], saved_piece[64];
        uint64_t saved_men[2][6], saved_sides[2];
        memcpy(saved_colour, colour, sizeof colour);
        memcpy(saved_piece, piece, sizeof piece);
        memcpy(saved_men, men_bits, sizeof men_bits);
        memcpy(saved_sides, colour_bits, sizeof colour_bits);
        memcpy(colour, r.colour, sizeof colour);
        memcpy(piece, r.piece, sizeof piece);
        fill_bitboards();
        int other = 1 - r.side;
        bool exposed = is_attacked(find_king(r, other), other);
        memcpy(colour, saved_colour, sizeof colour);
        memcpy(piece, saved_piece, sizeof piece);
        memcpy(men_bits, saved_men, sizeof men_bits);
        memcpy(colour_bits, saved_sides, sizeof colour_bits);
        if (exposed) return 0;
    }

    // commit
    memcpy(colour, r.colour, sizeof colour);
    memcpy(piece, r.piece, sizeof piece);
    fill_bitboards();
    side = r.side;
    white_pawns = white_knights = white_bishops = white_rooks = white_queens = 0;
    black_pawns = black_knights = black_bishops = black_rooks = black_queens = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (piece[sq] == EMPTY) continue;
        if (piece[sq] == KING) {
            if (colour[sq] == WHITE) white_king_sq = sq;
            else black_king_sq = sq;
        } else {
            ++*piece_counter(colour[sq], piece[sq]);
        }
    }
    castle_rights = r.castle_rights;
    white_krook_sq = r.rook_sq[0];
    white_qrook_sq = r.rook_sq[1];
    black_krook_sq = r.rook_sq[2];
    black_qrook_sq = r.rook_sq[3];
    ep_square = r.ep_square;

    // Where a king and a castling-rook square coincide the masks combine, so
    // that no store can take a right away from a king's own mask.
    for (int sq = 0; sq < 64; sq++) castle_mask[sq] = ALL_CASTLE_RIGHTS;
    castle_mask[white_king_sq] &= ~WHITE_CASTLE_RIGHTS;
    castle_mask[black_king_sq] &= ~BLACK_CASTLE_RIGHTS;
    castle_mask[white_qrook_sq] &= ~WHITE_QUEENSIDE;
    castle_mask[white_krook_sq] &= ~WHITE_KINGSIDE;
    castle_mask[black_qrook_sq] &= ~BLACK_QUEENSIDE;
    castle_mask[black_krook_sq] &= ~BLACK_KINGSIDE;

    update_material();
    fifty_count = plies;
    history_count = 0;
    ply = 0;   // a new root: nothing of a search that was cut short stays behind
    fill_distance_table();
    hash_key = compute_hash_key();
    pawn_key = compute_pawn_key();
    return 1;
}

void position_to_fen(char *out, int size) {
    static const char LETTERS[2][7] = {"pnbrqk", "PNBRQK"};
    char buf[128];
    int n = 0;
    for (int row = 0; row < 8; row++) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            int sq = row * 8 + f;
            if (piece[sq] == EMPTY) {
                empty++;
                continue;
            }
            if (empty) buf[n++] = char('0' + empty);
            empty = 0;
            buf[n++] = LETTERS[colour[sq]][piece[sq]];
        }
        if (empty) buf[n++] = char('0' + empty);
        if (row < 7) buf[n++] = '/';
    }
    buf[n++] = ' ';
    buf[n++] = side == WHITE ? 'w' : 'b';
    buf[n++] = ' ';
    int start = n;
    bool chess960 = game_variant == VARIANT_FISCHERANDOM;
    if (castle_rights & WHITE_KINGSIDE) buf[n++] = chess960 ? char('A' + file_of(white_krook_sq)) : 'K';
    if (castle_rights & WHITE_QUEENSIDE) buf[n++] = chess960 ? char('A' + file_of(white_qrook_sq)) : 'Q';
    if (castle_rights & BLACK_KINGSIDE) buf[n++] = chess960 ? char('a' + file_of(black_krook_sq)) : 'k';
    if (castle_rights & BLACK_QUEENSIDE) buf[n++] = chess960 ? char('a' + file_of(black_qrook_sq)) : 'q';
    if (n == start) buf[n++] = '-';
    buf[n++] = ' ';
    if (ep_square == -1) {
        buf[n++] = '-';
    } else {
        buf[n++] = char('a' + file_of(ep_square));
        buf[n++] = char('8' - row_of(ep_square));
    }
    buf[n] = '\0';
    snprintf(out, size_t(size), "%s", buf);
}
