#include "board/movegen.h"

#include <cstdint>

#include "board/geometry.h"
#include "board/killers.h"
#include "board/variant.h"

// The generator's helpers are forced inline so that the count and the list
// pointer live in registers, and the list is declared not to overlap the
// board, which the compiler could not know otherwise.
#define GENERATOR_STEP inline __attribute__((always_inline))

namespace {

constexpr int WHITE_PAWN_START_ROW = 6;   // the 2nd rank
constexpr int BLACK_PAWN_START_ROW = 1;   // the 7th rank
constexpr int WHITE_PROMOTION_FROM_ROW = 1;
constexpr int BLACK_PROMOTION_FROM_ROW = 6;

// The slider lines in the order they are generated (board/geometry.h): the
// bishop's four, then the rook's.
constexpr int BISHOP_FIRST_DIR = FIRST_DIAGONAL_LINE, ROOK_FIRST_DIR = FIRST_STRAIGHT_LINE;

// The killers of the current ply and of two plies up, in the order they are
// tested, each with its score; taken once per generation. An empty table
// entry (no_move, a8 to a8) can equal no generated move and is left out.
struct KillerSet {
    int count;
    int from[5], to[5], score[5];
    // the killers' from and to squares as sets: a move from or to elsewhere is none of them
    uint64_t from_squares, to_squares;
};

thread_local KillerSet killers;   // each thread's own, loaded afresh for every node's quiet moves

void load_killers() {
    killers.count = 0;
    killers.from_squares = killers.to_squares = 0;
    const unsigned p = unsigned(ply);
    if (p >= unsigned(MAX_PLY)) return;
    auto take = [](const Move &m, int score) {
        if (is_no_move(m)) return;
        killers.from[killers.count] = m.from;
        killers.to[killers.count] = m.to;
        killers.score[killers.count] = score;
        killers.from_squares |= uint64_t(1) << (m.from & 63);
        killers.to_squares |= uint64_t(1) << (m.to & 63);
        killers.count++;
    };
    take(mate_killer[p], SCORE_MATE_KILLER);
    take(killer1[p], SCORE_KILLER1);
    if (p >= 2) take(killer1[p - 2], SCORE_KILLER1_BEFORE);
    take(killer2[p], SCORE_KILLER2);
    if (p >= 2) take(killer2[p - 2], SCORE_KILLER2_BEFORE);
}

// Score of a move to an empty square: the first killer it equals (same from
// and to squares), else the history counter.
// The search through the killers is out of line: it is rarely needed, and
// inlined into every line and jump it would only crowd the generator.
__attribute__((noinline)) int killer_score(int from, int to) {
    for (int i = 0; i < killers.count; i++)
        if (killers.from[i] == from && killers.to[i] == to) return killers.score[i];
    return history[from][to];
}

GENERATOR_STEP int quiet_score(int from, int to) {
    if (!(killers.from_squares >> from & killers.to_squares >> to & 1)) return history[from][to];
    return killer_score(from, to);
}

// A capture that may hand material to a pawn: by a piece other than a pawn,
// of something worth clearly less than itself.
GENERATOR_STEP bool gives_up_material(int attacker, int to) {
    return attacker != PAWN && piece_value[piece[to]] < piece_value[attacker] - BAD_CAPTURE_MARGIN;
}

// Does an enemy pawn guard the square? mover is the capturer's colour.
GENERATOR_STEP bool pawn_guards(int mover, int to) {
    return GEOMETRY.pawn_attacks[mover][to] & men_bits[1 - mover][PAWN];
}

// Score of a move onto an occupied square: most valuable victim first, least
// valuable attacker next; captures that hand material to a pawn go last.
GENERATOR_STEP int capture_score(int attacker, int to, bool bad) {
    const int victim = piece[to];
    if (bad) return piece_value[victim] - piece_value[attacker] - BAD_CAPTURE_PENALTY;
    return SCORE_GOOD_CAPTURE + 100 * victim - attacker;
}

// What a generation writes: every move with its ordering score (ORDERED),
// every move with score 0 for counting (COUNTED), or the captures alone with
// the quiescence search's scores (CAPTURES). The order is the same in all three.
enum Generation { ORDERED, COUNTED, CAPTURES };

// The men of the side to move and of the other side, and the pawns of each, as sets.
struct Sides {
    uint64_t own, enemy, own_pawns, enemy_pawns;
    uint64_t occupied() const { return own | enemy; }
};

GENERATOR_STEP Sides side_sets(int own) {
    return {colour_bits[own], colour_bits[1 - own], men_bits[own][PAWN], men_bits[1 - own][PAWN]};
}

GENERATOR_STEP void push(Move *__restrict list, int &count, int from, int to, int type, int score) {
    Move &m = list[count++];
    m.from = from;
    m.to = to;
    m.type = type;
    m.score = score;
}

template <Generation G>
GENERATOR_STEP void push_quiet(Move *__restrict list, int &count, int from, int to, int type) {
    if (G == ORDERED) push(list, count, from, to, type, quiet_score(from, to));
    else if (G == COUNTED) push(list, count, from, to, type, 0);
}

// A capture by the man on from, of kind attacker; the side to move is own.
template <Generation G>
GENERATOR_STEP void push_capture(Move *__restrict list, int &count, int from, int to, int attacker, const Sides &men,
                                 int own) {
    if (G == COUNTED) {
        push(list, count, from, to, MOVE_NORMAL, 0);
        return;
    }
    const bool bad = (GEOMETRY.pawn_attacks[own][to] & men.enemy_pawns) && gives_up_material(attacker, to);
    if (G == ORDERED) push(list, count, from, to, MOVE_NORMAL, capture_score(attacker, to, bad));
    else push(list, count, from, to, MOVE_NORMAL, bad ? LOSING_CAPTURE : CAPTURE_BASE + 100 * piece[to] - attacker);
}

// the four promotions of one pawn move, queen first
GENERATOR_STEP void push_promotions(Move *__restrict list, int &count, int from, int to) {
    push(list, count, from, to, MOVE_PROMO_Q, SCORE_PROMO_Q);
    push(list, count, from, to, MOVE_PROMO_R, SCORE_PROMO_R);
    push(list, count, from, to, MOVE_PROMO_B, SCORE_PROMO_B);
    push(list, count, from, to, MOVE_PROMO_N, SCORE_PROMO_N);
}

// A knight's or king's move to a target of its own: a quiet move to an empty
// square, a capture of an enemy man.
template <Generation G>
GENERATOR_STEP void step_to(Move *__restrict list, int &count, int from, int to, int attacker, const Sides &men,
                            int own) {
    if (men.enemy >> to & 1) push_capture<G>(list, count, from, to, attacker, men, own);
    else push_quiet<G>(list, count, from, to, MOVE_NORMAL);
}

// A knight's moves; for the quiescence search its captures alone. The jumps,
// in their order, come down from s - 6 to s - 17 and then go up from s + 6 to
// s + 17: the targets below the knight from the highest, then those above it
// from the lowest.
template <Generation G>
GENERATOR_STEP void knight_moves(Move *__restrict list, int &count, int from, const Sides &men, int own) {
    const uint64_t targets = GEOMETRY.knight[from] & (G == CAPTURES ? men.enemy : ~men.own);
    const uint64_t below = square_bit(from) - 1;
    for (uint64_t down = targets & below; down;) {
        const int to = 63 - __builtin_clzll(down);
        down ^= square_bit(to);
        step_to<G>(list, count, from, to, KNIGHT, men, own);
    }
    for (uint64_t up = targets & ~below; up; up &= up - 1) step_to<G>(list, count, from, __builtin_ctzll(up), KNIGHT, men, own);
}

// A king's moves, in the order of its steps.
template <Generation G>
GENERATOR_STEP void king_moves(Move *__restrict list, int &count, int from, const Sides &men, int own) {
    const int8_t *targets = GEOMETRY.king_step[from];
    for (int j = 0, n = GEOMETRY.king_step_count[from]; j < n; j++)
        if (!(men.own >> targets[j] & 1)) step_to<G>(list, count, from, targets[j], KING, men, own);
}

// A slider's moves along line D: the empty squares from the nearest outward,
// and the first man when he is the enemy's.
template <Generation G, int D>
GENERATOR_STEP void slide_line(Move *__restrict list, int &count, int from, int attacker, const Sides &men, int own) {
    // only a line with an enemy on it can end in a capture
    if (G == CAPTURES && !(GEOMETRY.line[from][D] & men.enemy)) return;
    const uint64_t reach = line_reach(from, D, men.occupied());
    if (G != CAPTURES) {
        uint64_t quiet = reach & ~men.occupied();
        if (runs_up(D)) {
            for (; quiet; quiet &= quiet - 1) push_quiet<G>(list, count, from, __builtin_ctzll(quiet), MOVE_NORMAL);
        } else {
            while (quiet) {
                const int to = 63 - __builtin_clzll(quiet);
                quiet ^= square_bit(to);
                push_quiet<G>(list, count, from, to, MOVE_NORMAL);
            }
        }
    }
    const uint64_t victim = reach & men.enemy;
    if (victim) push_capture<G>(list, count, from, __builtin_ctzll(victim), attacker, men, own);
}

// The four lines from FIRST on: a bishop's from BISHOP_FIRST_DIR, a rook's from ROOK_FIRST_DIR.
template <Generation G, int FIRST>
GENERATOR_STEP void four_lines(Move *__restrict list, int &count, int from, int attacker, const Sides &men, int own) {
    slide_line<G, FIRST>(list, count, from, attacker, men, own);
    slide_line<G, FIRST + 1>(list, count, from, attacker, men, own);
    slide_line<G, FIRST + 2>(list, count, from, attacker, men, own);
    slide_line<G, FIRST + 3>(list, count, from, attacker, men, own);
}

template <Generation G>
GENERATOR_STEP void white_pawn_moves(Move *__restrict list, int &count, int s, const Sides &men) {
    const int f = file_of(s);
    if (row_of(s) == WHITE_PROMOTION_FROM_ROW) {
        if (f > 0 && colour[s - 9] == BLACK) push_promotions(list, count, s, s - 9);
        if (f < 7 && colour[s - 7] == BLACK) push_promotions(list, count, s, s - 7);
        if (piece[s - 8] == EMPTY) push_promotions(list, count, s, s - 8);
        return;
    }
    if (f > 0 && colour[s - 9] == BLACK) push_capture<G>(list, count, s, s - 9, PAWN, men, WHITE);
    if (f < 7 && colour[s - 7] == BLACK) push_capture<G>(list, count, s, s - 7, PAWN, men, WHITE);
    if (piece[s - 8] == EMPTY) {
        push_quiet<G>(list, count, s, s - 8, MOVE_NORMAL);
        if (row_of(s) == WHITE_PAWN_START_ROW && piece[s - 16] == EMPTY)
            push_quiet<G>(list, count, s, s - 16, MOVE_DOUBLE);
    }
}

template <Generation G>
GENERATOR_STEP void black_pawn_moves(Move *__restrict list, int &count, int s, const Sides &men) {
    const int f = file_of(s);
    if (row_of(s) == BLACK_PROMOTION_FROM_ROW) {
        if (f > 0 && colour[s + 7] == WHITE) push_promotions(list, count, s, s + 7);
        if (f < 7 && colour[s + 9] == WHITE) push_promotions(list, count, s, s + 9);
        if (piece[s + 8] == EMPTY) push_promotions(list, count, s, s + 8);
        return;
    }
    if (f > 0 && colour[s + 7] == WHITE) push_capture<G>(list, count, s, s + 7, PAWN, men, BLACK);
    if (f < 7 && colour[s + 9] == WHITE) push_capture<G>(list, count, s, s + 9, PAWN, men, BLACK);
    if (piece[s + 8] == EMPTY) {
        push_quiet<G>(list, count, s, s + 8, MOVE_NORMAL);
        if (row_of(s) == BLACK_PAWN_START_ROW && piece[s + 16] == EMPTY)
            push_quiet<G>(list, count, s, s + 16, MOVE_DOUBLE);
    }
}

inline bool own_pawn_on(int sq, int own) { return sq >= 0 && sq < 64 && piece[sq] == PAWN && colour[sq] == own; }

// A castling move's ordering score, with the killers already loaded: as a
// quiet move of the king to its square, or as a capture of the man standing
// there (the king's destination need not be empty when it is generated).
int castle_score(int from, int to) {
    if (colour[to] == EMPTY) return quiet_score(from, to);
    return capture_score(piece[from], to, is_bad_capture(from, to));
}

}  // namespace

int is_bad_capture(int from, int to) { return gives_up_material(piece[from], to) && pawn_guards(colour[from], to); }

namespace {

// The pawns of the side to move that can take something, or reach the last rank.
GENERATOR_STEP uint64_t pawns_with_captures(const Sides &men, int own) {
    const uint64_t pawns = men.own_pawns;
    if (own == WHITE)   // a White pawn on s takes on s - 9 and s - 7
        return pawns & ((men.enemy << 9 & ~FILE_A_SQUARES) | (men.enemy << 7 & ~FILE_H_SQUARES) |
                        ROW_SQUARES << 8 * WHITE_PROMOTION_FROM_ROW);
    return pawns & ((men.enemy >> 7 & ~FILE_A_SQUARES) | (men.enemy >> 9 & ~FILE_H_SQUARES) |
                    ROW_SQUARES << 8 * BLACK_PROMOTION_FROM_ROW);
}

// A pawn's capture for the quiescence search; on the last rank it promotes to a queen.
GENERATOR_STEP void pawn_capture(Move *__restrict list, int &count, int from, int to, const Sides &men, int own,
                                 bool queening) {
    if (colour[to] != 1 - own) return;
    if (queening) push(list, count, from, to, MOVE_PROMO_Q, QUEENING_SCORE);
    else push_capture<CAPTURES>(list, count, from, to, PAWN, men, own);
}

// A pawn's moves for the quiescence search: the push to the last rank (as a
// queen) and the captures, promoting ones as queens.
GENERATOR_STEP void pawn_captures(Move *__restrict list, int &count, int s, const Sides &men, int own) {
    const int f = file_of(s);
    if (own == WHITE) {
        const bool queening = row_of(s) == WHITE_PROMOTION_FROM_ROW;
        if (queening && colour[s - 8] == EMPTY) push(list, count, s, s - 8, MOVE_PROMO_Q, QUEENING_SCORE);
        if (f > 0) pawn_capture(list, count, s, s - 9, men, own, queening);
        if (f < 7) pawn_capture(list, count, s, s - 7, men, own, queening);
    } else {
        const bool queening = row_of(s) == BLACK_PROMOTION_FROM_ROW;
        if (queening && colour[s + 8] == EMPTY) push(list, count, s, s + 8, MOVE_PROMO_Q, QUEENING_SCORE);
        if (f > 0) pawn_capture(list, count, s, s + 7, men, own, queening);
        if (f < 7) pawn_capture(list, count, s, s + 9, men, own, queening);
    }
}

// An en-passant capture: scored as a quiet move, or as the quiescence search scores it.
template <Generation G>
GENERATOR_STEP void push_en_passant(Move *__restrict list, int &count, int from, int to) {
    if (G == CAPTURES) push(list, count, from, to, MOVE_EP, EN_PASSANT_SCORE);
    else push_quiet<G>(list, count, from, to, MOVE_EP);
}

// A castling move, scored from the killers and the history, with the killers already loaded.
template <Generation G>
GENERATOR_STEP void castle(int king, int to, Move *__restrict list, int &count) {
    if (G == ORDERED) push(list, count, king, to, MOVE_CASTLE, castle_score(king, to));
    else push(list, count, king, to, MOVE_CASTLE, 0);
}

// After the men's own moves: castling from the rights alone (make_move tests
// the path), then en passant, the capturing pawn from the a-file side first.
template <Generation G>
GENERATOR_STEP void castling_and_en_passant(Move *__restrict list, int &count, int own) {
    if (G != CAPTURES && castle_rights) {
        if (own == WHITE) {
            if (castle_rights & WHITE_KINGSIDE) castle<G>(white_king_sq, G1, list, count);
            if (castle_rights & WHITE_QUEENSIDE) castle<G>(white_king_sq, C1, list, count);
        } else {
            if (castle_rights & BLACK_KINGSIDE) castle<G>(black_king_sq, G8, list, count);
            if (castle_rights & BLACK_QUEENSIDE) castle<G>(black_king_sq, C8, list, count);
        }
    }

    if (ep_square != -1) {
        const int ep = ep_square, f = file_of(ep);
        if (own == WHITE) {
            if (f > 0 && own_pawn_on(ep + 7, own)) push_en_passant<G>(list, count, ep + 7, ep);
            if (f < 7 && own_pawn_on(ep + 9, own)) push_en_passant<G>(list, count, ep + 9, ep);
        } else {
            if (f > 0 && own_pawn_on(ep - 9, own)) push_en_passant<G>(list, count, ep - 9, ep);
            if (f < 7 && own_pawn_on(ep - 7, own)) push_en_passant<G>(list, count, ep - 7, ep);
        }
    }
}

// The moves of the side to move as G says, in generation order.
template <Generation G>
int generate(Move *__restrict list) {
    int count = 0;
    const int own = side;
    if (G == ORDERED) load_killers();
    // The side's men in square order, a8 first.
    const Sides men = side_sets(own);
    uint64_t left = men.own;
    // for the captures, only the pawns that can take or queen, and the king
    // only with an enemy man next to him
    if (G == CAPTURES) {
        left &= ~men.own_pawns | pawns_with_captures(men, own);
        const int king = own == WHITE ? white_king_sq : black_king_sq;
        if (!(GEOMETRY.king[king] & men.enemy)) left &= ~square_bit(king);
    }
    while (left) {
        const int s = __builtin_ctzll(left);
        left &= left - 1;
        switch (piece[s]) {
        case PAWN:
            if (G == CAPTURES) pawn_captures(list, count, s, men, own);
            else if (own == WHITE) white_pawn_moves<G>(list, count, s, men);
            else black_pawn_moves<G>(list, count, s, men);
            break;
        case KNIGHT:
            knight_moves<G>(list, count, s, men, own);
            break;
        case BISHOP:
            four_lines<G, BISHOP_FIRST_DIR>(list, count, s, BISHOP, men, own);
            break;
        case ROOK:
            four_lines<G, ROOK_FIRST_DIR>(list, count, s, ROOK, men, own);
            break;
        case QUEEN:
            four_lines<G, BISHOP_FIRST_DIR>(list, count, s, QUEEN, men, own);
            four_lines<G, ROOK_FIRST_DIR>(list, count, s, QUEEN, men, own);
            break;
        case KING:
            king_moves<G>(list, count, s, men, own);
            break;
        default:
            break;
        }
    }

    castling_and_en_passant<G>(list, count, own);
    return count;
}

// Every square of targets as a move from `from`, score 0.
GENERATOR_STEP void push_each(Move *__restrict list, int &count, int from, uint64_t targets, int type) {
    for (; targets; targets &= targets - 1) push(list, count, from, __builtin_ctzll(targets), type, 0);
}

// Moves to every square of targets from the square `offset` behind it, score
// 0 or, for pawns reaching the last rank, as the four promotions. With
// COUNTING they are counted instead, four for a promotion.
template <bool COUNTING>
GENERATOR_STEP void push_from_offset(Move *__restrict list, int &count, uint64_t targets, int offset, int type,
                                     bool promoting) {
    constexpr int PROMOTIONS = 4;
    if (COUNTING) {
        count += bit_count(targets) * (promoting ? PROMOTIONS : 1);
        return;
    }
    for (; targets; targets &= targets - 1) {
        const int to = __builtin_ctzll(targets);
        if (promoting) push_promotions(list, count, to + offset, to);
        else push(list, count, to + offset, to, type, 0);
    }
}

// The moves of the pawns among own_pawns, all of them at once, for counting:
// pushes, double steps and captures to both sides, promoting ones as the
// four promotions; written into list, or with COUNTING counted.
template <int OWN, bool COUNTING>
GENERATOR_STEP void counted_pawn_moves(Move *__restrict list, int &count, const Sides &men, uint64_t own_pawns) {
    constexpr bool WHITE_SIDE = OWN == WHITE;
    constexpr int FORWARD = WHITE_SIDE ? -8 : 8;   // one step toward the far rank
    constexpr uint64_t START_NEIGHBOUR_ROW = ROW_SQUARES << 8 * (WHITE_SIDE ? WHITE_PAWN_START_ROW - 1 : BLACK_PAWN_START_ROW + 1);
    const auto ahead = [](uint64_t set) { return WHITE_SIDE ? set >> 8 : set << 8; };
    // to the a-file side and to the h-file side, with the squares the capturing pawn comes from
    const auto toward_a = [](uint64_t set) { return WHITE_SIDE ? (set & ~FILE_A_SQUARES) >> 9 : (set & ~FILE_A_SQUARES) << 7; };
    const auto toward_h = [](uint64_t set) { return WHITE_SIDE ? (set & ~FILE_H_SQUARES) >> 7 : (set & ~FILE_H_SQUARES) << 9; };
    constexpr int FROM_A_SIDE = WHITE_SIDE ? 9 : -7, FROM_H_SIDE = WHITE_SIDE ? 7 : -9;
    const uint64_t empty = ~men.occupied();
    const uint64_t last_row = ROW_SQUARES << 8 * (WHITE_SIDE ? WHITE_PROMOTION_FROM_ROW : BLACK_PROMOTION_FROM_ROW);
    for (int promoting = 0; promoting < 2; promoting++) {
        const uint64_t pawns = own_pawns & (promoting ? last_row : ~last_row);
        if (!pawns) continue;
        const uint64_t single = ahead(pawns) & empty;
        push_from_offset<COUNTING>(list, count, single, -FORWARD, MOVE_NORMAL, promoting);
        if (!promoting)
            push_from_offset<COUNTING>(list, count, ahead(single & START_NEIGHBOUR_ROW) & empty, -2 * FORWARD, MOVE_DOUBLE,
                                       false);
        push_from_offset<COUNTING>(list, count, toward_a(pawns) & men.enemy, FROM_A_SIDE, MOVE_NORMAL, promoting);
        push_from_offset<COUNTING>(list, count, toward_h(pawns) & men.enemy, FROM_H_SIDE, MOVE_NORMAL, promoting);
    }
}

// A man's targets as moves written into list, or, when he is off the watch
// list and the generation counts, counted.
template <bool COUNTING>
GENERATOR_STEP void targets_of(Move *__restrict list, int &listed, int &counted, int from, uint64_t targets,
                               uint64_t watched) {
    if (COUNTING && !(watched >> from & 1)) counted += bit_count(targets);
    else push_each(list, listed, from, targets, MOVE_NORMAL);
}

// The moves of the side to move for counting them (perft): the moves of
// generate<ORDERED>, score 0 but the promotions', kind by kind rather than
// man by man, since a count does not depend on their order. With COUNTING
// the moves of the men off `watched` are counted, not written, and the count
// is returned; listed is the number written.
template <bool COUNTING>
GENERATOR_STEP int counted_moves(Move *__restrict list, uint64_t watched, int &listed) {
    int counted = 0;
    listed = 0;
    const int own = side;
    const Sides men = side_sets(own);
    const uint64_t occupied = men.occupied(), free = ~men.own;
    const uint64_t *mine = men_bits[own];
    // counting, the pawns off the watch list are counted and the others written
    const uint64_t written_pawns = COUNTING ? men.own_pawns & watched : men.own_pawns;
    if (own == WHITE) {
        if (COUNTING) counted_pawn_moves<WHITE, true>(list, counted, men, men.own_pawns & ~watched);
        counted_pawn_moves<WHITE, false>(list, listed, men, written_pawns);
    } else {
        if (COUNTING) counted_pawn_moves<BLACK, true>(list, counted, men, men.own_pawns & ~watched);
        counted_pawn_moves<BLACK, false>(list, listed, men, written_pawns);
    }
    for (uint64_t b = mine[KNIGHT]; b; b &= b - 1) {
        const int s = __builtin_ctzll(b);
        targets_of<COUNTING>(list, listed, counted, s, GEOMETRY.knight[s] & free, watched);
    }
    for (uint64_t b = mine[BISHOP] | mine[QUEEN]; b; b &= b - 1) {
        const int s = __builtin_ctzll(b);
        targets_of<COUNTING>(list, listed, counted, s, diagonal_attacks(s, occupied) & free, watched);
    }
    for (uint64_t b = mine[ROOK] | mine[QUEEN]; b; b &= b - 1) {
        const int s = __builtin_ctzll(b);
        targets_of<COUNTING>(list, listed, counted, s, straight_attacks(s, occupied) & free, watched);
    }
    const int king = own == WHITE ? white_king_sq : black_king_sq;
    targets_of<COUNTING>(list, listed, counted, king, GEOMETRY.king[king] & free, watched);
    castling_and_en_passant<COUNTED>(list, listed, own);
    return counted;
}

}  // namespace

int generate_moves(Move *__restrict list) { return generate<ORDERED>(list); }
int generate_unscored_moves(Move *__restrict list) {
    int listed;
    counted_moves<false>(list, 0, listed);
    return listed;
}

namespace {

// Two copies, each out of line, so that the choice costs a test and a jump:
// compiled to count bits in one instruction, and portable.
BIT_COUNTING_COPY int count_unwatched_counting(uint64_t watched, Move *__restrict list, int &listed) {
    return counted_moves<true>(list, watched, listed);
}
__attribute__((noinline)) int count_unwatched_portable(uint64_t watched, Move *__restrict list, int &listed) {
    return counted_moves<true>(list, watched, listed);
}

}  // namespace

int count_unwatched_moves(uint64_t watched, Move *__restrict list, int &listed) {
    if (use_bit_counting_copy) return count_unwatched_counting(watched, list, listed);
    return count_unwatched_portable(watched, list, listed);
}
int generate_captures(Move *__restrict list) { return generate<CAPTURES>(list); }

int square_from_text(const char *text) {
    if (!text || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
    return (text[0] - 'a') + 8 * ('8' - text[1]);
}

int move_type_from_text(int from, int to, const char *text) {
    if (!text || from < 0 || from > 63 || to < 0 || to > 63) return 0;
    // the four square characters, and the promotion letter when there is one
    char c[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5 && text[i]; i++) c[i] = text[i];
    const int mover = piece[from];
    if (game_variant == VARIANT_NORMAL && mover == KING) {
        // elsewhere a king's two-square step is no castling: it is typed as O-O there
        bool castle = c[0] == 'e' && (c[1] == '1' || c[1] == '8') && (c[2] == 'c' || c[2] == 'g') &&
                      (c[3] == '1' || c[3] == '8');
        return castle ? MOVE_CASTLE : 0;
    }
    if (mover == PAWN) {
        if (to == ep_square) return MOVE_EP;
        if ((c[1] == '2' && c[3] == '4') || (c[1] == '7' && c[3] == '5')) return MOVE_DOUBLE;
        if (to < 8 || to > 55) {
            switch (c[4]) {
            case 'q': case 'Q': return MOVE_PROMO_Q;
            case 'r': case 'R': return MOVE_PROMO_R;
            case 'b': case 'B': return MOVE_PROMO_B;
            case 'n': case 'N': return MOVE_PROMO_N;
            default: return 0;
            }
        }
    }
    return 0;
}

void move_to_text(const Move &m, char *out) {
    static const char PROMOTION_LETTER[9] = {0, 0, 0, 0, 0, 'q', 'r', 'b', 'n'};
    int n = 0;
    if (m.from >= 0 && m.from < 64 && m.to >= 0 && m.to < 64) {
        out[n++] = char('a' + file_of(m.from));
        out[n++] = char('8' - row_of(m.from));
        out[n++] = char('a' + file_of(m.to));
        out[n++] = char('8' - row_of(m.to));
        if (is_promotion(m.type)) out[n++] = PROMOTION_LETTER[m.type];
    }
    out[n] = '\0';
}
