#include "board/makemove.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attack.h"
#include "board/geometry.h"
#include "board/variant.h"

namespace {

constexpr int NO_SQUARE = -1;

// Where the calling thread keeps its piece counts and material sums: for
// each side and kind of man, the address of the count and of the sum the
// man's value belongs to (a king's both a spare). Found at the thread's
// first move, and then a capture or promotion changes them with no branch
// on which man it was.
struct CountAddresses {
    int *count[2][6];
    int *material[2][6];
};
thread_local CountAddresses count_addresses;   // null until found
thread_local int king_spare;

__attribute__((noinline)) void find_count_addresses() {
    for (int c = BLACK; c <= WHITE; c++)
        for (int kind = PAWN; kind <= KING; kind++) {
            int *n = piece_counter(c, kind);
            count_addresses.count[c][kind] = n ? n : &king_spare;
            int *pawns = c == WHITE ? &white_pawn_material : &black_pawn_material;
            int *pieces = c == WHITE ? &white_piece_material : &black_piece_material;
            count_addresses.material[c][kind] = kind == KING ? &king_spare : kind == PAWN ? pawns : pieces;
        }
}

// The material sums follow the counts: a man of kind k of colour c comes
// (sign 1) or goes (sign -1).
constexpr int MATERIAL_OF[6] = {PAWN_VALUE, KNIGHT_VALUE, BISHOP_VALUE, ROOK_VALUE, QUEEN_VALUE, 0};
inline void count_change(int c, int kind, int sign) {
    if (!count_addresses.count[BLACK][PAWN]) find_count_addresses();
    *count_addresses.count[c][kind] += sign;
    *count_addresses.material[c][kind] += sign * MATERIAL_OF[kind];
}

inline void set_king_square(int s, int sq) {
    if (s == WHITE) white_king_sq = sq;
    else black_king_sq = sq;
}

// From the set, which needs no branch on the side.
inline int king_square(int s) { return __builtin_ctzll(men_bits[s][KING]); }

// Checked builds stop at the first move that leaves the position inconsistent
// (also where NDEBUG is set, as in the optimised build with debug information).
inline void check_consistency(const char *where) {
#ifdef KESTRUN_CHECKS
    if (!board_is_consistent()) {
        fprintf(stderr, "position inconsistent after %s\n", where);
        abort();
    }
#else
    (void)where;
#endif
}

// The square the castling rook came from, per history record, or NO_SQUARE
// when it did not move: unmake puts it back without asking which variant was
// in force when the move was made. Each thread's own, kept with its history.
thread_local int8_t castle_rook_origin[GAME_HISTORY_SIZE];

// The rook that castles with a king to G, and where it goes; R = F = NO_SQUARE
// when no castling is possible in the variant.
struct CastleRook {
    int from;
    int to;
};

// "normal": the corners. "fischerandom": the rook squares recorded at setup.
CastleRook castle_rook(int destination, bool chess960) {
    switch (destination) {
    case G1: return {chess960 ? white_krook_sq : H1, F1};
    case C1: return {chess960 ? white_qrook_sq : A1, D1};
    case G8: return {chess960 ? black_krook_sq : H8, F8};
    case C8: return {chess960 ? black_qrook_sq : A8, D8};
    default: return {NO_SQUARE, NO_SQUARE};
    }
}

// What the legality tests need to know about the position before a move:
// whether the side to move is in check, and in check which man gives it. It
// is worked out once per position and remembered per history depth, since
// all moves tried at one node ask about the same position. An entry belongs
// to the position whose key it carries, so one left by another line of the
// tree (or by another game) is never taken for the current one.
struct KingSafety {
    uint64_t key;
    bool check_known;   // in_check and checker hold for the position of key
    bool in_check;
    bool mover_safe;    // the king of the side not to move is not attacked
    int8_t checker;     // in check: the one man that gives it, -1 in double check
    bool pins_known;    // pinned holds for the position of key
    uint64_t pinned;    // the men of the side to move pinned to its king
};

// Each thread's own, per history record, and one for the position a move
// fills the last record with: found again whenever the key differs.
thread_local KingSafety safety[GAME_HISTORY_SIZE + 1];

// The check from the sets: the men that attack the king, with no branch on
// where they stand.
__attribute__((noinline)) void find_check(KingSafety &k, int s) {
    const uint64_t checkers = attackers_of(king_square(s), s, occupied_squares());
    k.in_check = checkers != 0;
    k.checker = int8_t(checkers && !several(checkers) ? __builtin_ctzll(checkers) : -1);
    k.check_known = true;
}

// Forced inline: most calls find the answer known, and the call would cost
// more than the look.
inline __attribute__((always_inline)) KingSafety &king_safety(int s) {
    KingSafety &k = safety[history_count];
    if (k.key != hash_key) {
        k.key = hash_key;
        k.mover_safe = false;
        k.pins_known = false;
        find_check(k, s);
    } else if (!k.check_known) {
        find_check(k, s);
    }
#ifdef KESTRUN_CHECKS
    if (k.in_check != (is_attacked(king_square(s), s) != 0)) {
        fprintf(stderr, "remembered king safety is wrong\n");
        abort();
    }
#endif
    return k;
}

// The entry of a position just reached: nothing worked out yet. Every
// position a move make accepted leads to has the mover's king safe (make
// refuses moves that leave it attacked).
inline KingSafety &fresh_entry(uint64_t key, bool mover_safe) {
    KingSafety &k = safety[history_count];
    k.key = key;
    k.check_known = false;
    k.in_check = false;
    k.mover_safe = mover_safe;
    k.pins_known = false;
    return k;
}

// Whether the man on from is pinned to the side's king: the one man on a
// line between the king and an enemy slider. The pins of a position are
// found once, from the sets, for all the moves tried there.
inline bool is_pinned(KingSafety &k, int s, int from) {
    if (!k.pins_known) {
        k.pinned = pinned_men(king_square(s), s);
        k.pins_known = true;
    }
    return k.pinned >> from & 1;
}

// Whether the king of s would stand attacked on king_after once the man on
// from has gone to to: the attackers with from emptied and to filled, less a
// man taken on to. Which piece stands on to (a promoted one, say) cannot
// matter: any man of s only blocks.
bool move_exposes_king(int from, int to, int s, int king_after) {
    const uint64_t occupied = (occupied_squares() ^ square_bit(from)) | square_bit(to);
    return (attackers_of(king_after, s, occupied) & ~square_bit(to)) != 0;
}

// Whether a man other than the king, going from -> to, gets the side's king
// out of check (the side is in check; en passant excepted): a move that
// uncovers no line to the king, and takes the one checking man or steps
// between it and the king. In double check no such move does.
inline bool evasion_is_legal(KingSafety &k, int s, int from, int to) {
    const int king = king_square(s);
    const int c = k.checker;
    if (c < 0) return false;
    if (to != c) {
        const int d = line_direction(king, c);
        if (d < 0 || line_direction(king, to) != d || distance[king][to] >= distance[king][c]) return false;
    }
    return !is_pinned(k, s, from) || line_direction(king, to) == line_direction(king, from);
}

// Checked builds play every evasion on the board arrays as well.
inline bool checked_evasion_is_legal(KingSafety &k, int s, int from, int to) {
    const bool legal = evasion_is_legal(k, s, from, to);
#ifdef KESTRUN_CHECKS
    if (legal == move_exposes_king(from, to, s, king_square(s))) {
        fprintf(stderr, "the evasion test disagrees with the full one\n");
        abort();
    }
#endif
    return legal;
}

inline bool side_in_check(int s) { return king_safety(s).in_check; }

inline bool empty(int sq) { return piece[sq] == EMPTY; }

// A square the castling king or rook may pass: empty, or the castling rook itself.
inline bool free_for_castling(int sq, int rook_sq, int s) {
    return piece[sq] == EMPTY || (sq == rook_sq && piece[sq] == ROOK && colour[sq] == s);
}

// Ordinary chess: the squares between king and rook are empty, the king is
// not in check and the square it crosses is not attacked (its destination is
// tested after the move like every king move).
bool normal_path_ok(int king_from, int destination, int s) {
    switch (destination) {
    case G1: return king_from == E1 && empty(F1) && empty(G1) && !side_in_check(s) && !is_attacked(F1, s);
    case C1: return king_from == E1 && empty(D1) && empty(C1) && empty(B1) && !side_in_check(s) && !is_attacked(D1, s);
    case G8: return king_from == E8 && empty(F8) && empty(G8) && !side_in_check(s) && !is_attacked(F8, s);
    case C8: return king_from == E8 && empty(D8) && empty(C8) && empty(B8) && !side_in_check(s) && !is_attacked(D8, s);
    default: return false;
    }
}

// Chess960: king and rook may start anywhere on the back rank; every square
// either of them passes must be free, the king not in check, every square it
// passes before its destination unattacked.
bool chess960_path_ok(int k, int g, const CastleRook &rook, int s) {
    const int r = rook.from, f = rook.to;
    const bool king_side = g == G1 || g == G8;
    if (king_side) {
        if (k < g) {
            for (int sq = k + 1; sq <= g; sq++)
                if (!free_for_castling(sq, r, s)) return false;
            if (side_in_check(s)) return false;
            for (int sq = k + 1; sq <= g - 1; sq++)
                if (is_attacked(sq, s)) return false;
        } else if (k == g) {
            if (!empty(f)) return false;
        }
        return !side_in_check(s);
    }
    const int a_file = g - 2, b_file = g - 1;   // the squares beyond c1 / c8
    if (k > g) {
        if (r == a_file && !empty(b_file)) return false;
        for (int sq = k - 1; sq >= g; sq--)
            if (!free_for_castling(sq, r, s)) return false;
        if (side_in_check(s)) return false;
        for (int sq = k - 1; sq >= g + 1; sq--)
            if (is_attacked(sq, s)) return false;
    } else if (k == g) {
        if (r == b_file && !empty(f)) return false;
        if (r == a_file && (!empty(b_file) || !empty(f))) return false;
    } else if (k == b_file) {
        if (!empty(g) || !empty(f)) return false;
    }
    return !side_in_check(s);
}

// How make finds out whether the mover's king stands attacked after the move.
enum KingTest {
    FULL_TEST,        // the king moved, or en passant emptied two squares
    PIN_TEST,         // a pinned man moved: the king is exposed unless it stayed on the line
    NO_TEST,          // nothing that could attack the king has changed
};

// Steps shared by every move once the men stand on their new squares: the
// side to move changes, the legality test, and the key's side, en-passant and
// castling parts.
inline int finish_move(int s, uint64_t key, int old_rights, int old_ep, KingTest test, int from, int to) {
    const int e = 1 - s;
    ply++;
    history_count++;
    side = e;
    if (test != NO_TEST) {
        const int king = king_square(s);
        const int attacked =
            test == FULL_TEST ? is_attacked(king, s) : line_direction(king, to) != line_direction(king, from);
#ifdef KESTRUN_CHECKS
        if (attacked != is_attacked(king, s)) {
            fprintf(stderr, "short legality test disagrees with the full one\n");
            abort();
        }
#endif
        if (attacked) {
            unmake_move();
            return 0;
        }
    }
#ifdef KESTRUN_CHECKS
    if (test == NO_TEST && is_attacked(king_square(s), s)) {
        fprintf(stderr, "a move make took for safe exposed its king\n");
        abort();
    }
#endif
    key ^= zobrist_side[s] ^ zobrist_side[e];
    if (old_ep != -1) key ^= zobrist_ep[old_ep];
    if (ep_square != -1) key ^= zobrist_ep[ep_square];
    if (castle_rights != old_rights) key ^= zobrist_castle[old_rights] ^ zobrist_castle[castle_rights];
    fresh_entry(key, true);
    hash_key = key;
    check_consistency("make_move");
    return 1;
}

inline void write_record(const Move &m, int captured) {
    HistoryRecord &r = game_history[history_count];
    // the move as the two words it arrived in, which the compiler would
    // otherwise take apart and put together again
    uint64_t words[2];
    memcpy(words, &m, sizeof words);
    memcpy(&r.move, words, sizeof words);
    r.captured = captured;
    r.castle_rights = castle_rights;
    r.ep_square = ep_square;
    r.fifty_count = fifty_count;
    r.hash_key = hash_key;
    r.pawn_key = pawn_key;
}

// The variant tests of castling, cheap enough to run for every castling move tried.
inline bool variant_is_chess960() { return game_variant == VARIANT_FISCHERANDOM; }
inline bool variant_is_normal() { return game_variant == VARIANT_NORMAL; }

int make_castle(const Move &m) {
    const int s = side;
    const int k = m.from, g = m.to;
    // The squares king and rook land on hold no man but the two of them, in
    // every variant: the cheapest refusal, and the one most castling moves
    // generated from the rights alone meet.
    const int rook_lands = castle_rook(g, false).to;
    if (rook_lands == NO_SQUARE ||
        (occupied_squares() & (square_bit(g) | square_bit(rook_lands)) & ~(men_bits[s][KING] | men_bits[s][ROOK])))
        return 0;
    const bool chess960 = variant_is_chess960();
    // Elsewhere ("nocastle" and unknown variants) there is no castling at all:
    // a king jumping over its own men with no rook move would wreck the board.
    if (!chess960 && !variant_is_normal()) return 0;
    if (k < 0 || k > 63 || piece[k] != KING || colour[k] != s || k != king_square(s)) return 0;
    const CastleRook rook = castle_rook(g, chess960);
    if (rook.from == NO_SQUARE) return 0;
    // The rights promise the rook; should the board say otherwise, castling
    // would conjure a rook out of nothing.
    if (piece[rook.from] != ROOK || colour[rook.from] != s) return 0;

    // Every refusal leaves the board untouched, so the cheap tests of empty
    // squares come first and the attack tests last.
    if (chess960 ? !chess960_path_ok(k, g, rook, s) : !normal_path_ok(k, g, s)) return 0;

    write_record(m, EMPTY);
    castle_rook_origin[history_count] = int8_t(rook.from != rook.to ? rook.from : NO_SQUARE);
    const int old_rights = castle_rights, old_ep = ep_square;
    uint64_t key = hash_key ^ zobrist_piece[s][KING][k];
    if (g != k) {
        castle_rights = castle_rights & castle_mask[g] & castle_mask[k];
        piece[g] = KING;
        colour[g] = s;
        piece[k] = EMPTY;
        colour[k] = EMPTY;
    } else {
        // a Chess960 king that castles without moving gives up both its rights
        castle_rights &= s == WHITE ? BLACK_CASTLE_RIGHTS : WHITE_CASTLE_RIGHTS;
    }
    ep_square = -1;
    fifty_count++;
    set_king_square(s, g);
    // The sets change by exclusive or, which holds when king and rook trade
    // squares or one of them stays put.
    const uint64_t king_path = square_bit(k) ^ square_bit(g), rook_path = square_bit(rook.from) ^ square_bit(rook.to);
    men_bits[s][KING] ^= king_path;
    men_bits[s][ROOK] ^= rook_path;
    colour_bits[s] ^= king_path ^ rook_path;
    if (rook.from != rook.to) {
        piece[rook.to] = ROOK;
        colour[rook.to] = s;
        if (rook.from != g) {
            piece[rook.from] = EMPTY;
            colour[rook.from] = EMPTY;
        }
        key ^= zobrist_piece[s][ROOK][rook.from] ^ zobrist_piece[s][ROOK][rook.to];
    }
    key ^= zobrist_piece[s][KING][g];
    return finish_move(s, key, old_rights, old_ep, FULL_TEST, k, g);
}

// Every move but castling. RARE: the move may be an en-passant capture or a
// promotion; the ordinary moves and double steps take a copy without those
// steps, which is most of what a search or perft makes.
template <bool RARE>
inline int make_man_move(const Move &m) {
    const int s = side, e = 1 - s;
    const int from = m.from, to = m.to, type = m.type;
    const int mover = piece[from];
    const int captured = piece[to];

    // Unless the king is in check, a man other than the king can expose it
    // only by leaving the line it shields; en passant empties a second square.
    // In check, such a man must take the checking man or step between; that
    // is decided before the move, and a refused one leaves the board as it is.
    KingTest test = FULL_TEST;
    if (mover != KING && type != MOVE_EP) {
        KingSafety &k = king_safety(s);
        if (!k.in_check) test = is_pinned(k, s, from) ? PIN_TEST : NO_TEST;
        else if (checked_evasion_is_legal(k, s, from, to)) test = NO_TEST;
        else return 0;
    }

    write_record(m, captured);

    const int old_rights = castle_rights, old_ep = ep_square;
    uint64_t key = hash_key ^ zobrist_piece[s][mover][from];
    castle_rights = old_rights & castle_mask[to] & castle_mask[from];

    piece[to] = mover;
    colour[to] = s;
    piece[from] = EMPTY;
    colour[from] = EMPTY;
    const uint64_t to_bit = square_bit(to), path = square_bit(from) | to_bit;
    men_bits[s][mover] ^= path;
    colour_bits[s] ^= path;

    ep_square = type == MOVE_DOUBLE ? (s == WHITE ? to + 8 : to - 8) : -1;
    fifty_count = (fifty_count + 1) & -int(captured == EMPTY && mover != PAWN);   // a capture or pawn move: 0
    if (mover == KING) set_king_square(s, to);

    // Counts change only by captures and promotions, and the material sums
    // with them, so that they always equal the formula of the counts.
    if (mover == PAWN)
        pawn_key ^= zobrist_piece[s][PAWN][from] ^ (RARE && is_promotion(type) ? 0 : zobrist_piece[s][PAWN][to]);
    if (captured != EMPTY) {
        if (captured == PAWN) pawn_key ^= zobrist_piece[e][PAWN][to];
        key ^= zobrist_piece[e][captured][to];
        men_bits[e][captured] ^= to_bit;
        colour_bits[e] ^= to_bit;
        count_change(e, captured, -1);
    }
    if (RARE) {
        if (is_promotion(type)) {
            const int promoted = PROMOTED_PIECE[type];
            piece[to] = promoted;
            men_bits[s][PAWN] ^= to_bit;
            men_bits[s][promoted] ^= to_bit;
            count_change(s, PAWN, -1);
            count_change(s, promoted, 1);
        } else if (type == MOVE_EP) {
            const int victim = s == WHITE ? to + 8 : to - 8;   // the pawn that passed the square
            piece[victim] = EMPTY;
            colour[victim] = EMPTY;
            men_bits[e][PAWN] ^= square_bit(victim);
            colour_bits[e] ^= square_bit(victim);
            key ^= zobrist_piece[e][PAWN][victim];
            pawn_key ^= zobrist_piece[e][PAWN][victim];
            count_change(e, PAWN, -1);
        }
    }
    key ^= zobrist_piece[s][piece[to]][to];
    return finish_move(s, key, old_rights, old_ep, test, from, to);
}

__attribute__((noinline)) int make_rare_move(const Move &m) { return make_man_move<true>(m); }

}  // namespace

int make_move(Move m) {
    // A full history has no room for the record that takes the move back.
    if (history_count >= GAME_HISTORY_SIZE) return 0;
    if (m.type == MOVE_NORMAL || m.type == MOVE_DOUBLE) return make_man_move<false>(m);
    if (m.type == MOVE_CASTLE) return make_castle(m);
    return make_rare_move(m);
}

namespace {

// Castling, and the two squares en passant empties, are make's own tests:
// such a move counts when make accepts it.
__attribute__((noinline)) int played_and_taken_back(const Move &m) {
    if (!make_move(m)) return 0;
    unmake_move();
    return 1;
}

// Whether make would accept a move of a man on the side's watch list: the
// king, a pinned man, or any man while the king stands in check.
__attribute__((noinline)) int watched_move_is_legal(const Move &m, KingSafety &k, int s, uint64_t pinned) {
    const int from = m.from, to = m.to, king = king_square(s);
    if (m.type == MOVE_CASTLE || m.type == MOVE_EP) return played_and_taken_back(m);
    if (from == king) return !move_exposes_king(from, to, s, to);
    if (k.in_check) return checked_evasion_is_legal(k, s, from, to);
    // a pinned man only along the pin
    return !(pinned >> from & 1) || line_direction(king, to) == line_direction(king, from);
}

}  // namespace

uint64_t watched_men() {
    const int s = side;
    if (king_safety(s).in_check) return ~uint64_t(0);
    const int king = king_square(s);
    return pinned_men(king, s) | square_bit(king);
}

int count_legal_moves(const Move *list, int count) {
    if (history_count >= GAME_HISTORY_SIZE) return 0;
    const int s = side;
    const int king = king_square(s);
    KingSafety &k = king_safety(s);
    // Every move of the position is judged here, so its pins are found once
    // for all. A man off the watch list is free to go, as make decides: most
    // moves are counted by that one test.
    const uint64_t pinned = k.in_check ? 0 : pinned_men(king, s);
    const uint64_t watched = k.in_check ? ~uint64_t(0) : pinned | square_bit(king);
    int legal = 0;
    for (int i = 0; i < count; i++) {
        const Move &m = list[i];
        if (!(watched >> m.from & 1) && m.type != MOVE_EP) legal++;
        else legal += watched_move_is_legal(m, k, s, pinned);
    }
    return legal;
}

int king_in_check() {
    if (history_count >= GAME_HISTORY_SIZE) return is_attacked(king_square(side), side);
    return king_safety(side).in_check ? 1 : 0;
}

void unmake_move() {
    const HistoryRecord &r = game_history[--history_count];
    const int s = 1 - side, e = side;
    castle_rights = r.castle_rights;
    ep_square = r.ep_square;
    fifty_count = r.fifty_count;
    hash_key = r.hash_key;
    pawn_key = r.pawn_key;
    ply--;
    side = s;

    const int from = r.move.from, to = r.move.to, type = r.move.type;
    const int captured = r.captured;
    const uint64_t from_bit = square_bit(from), to_bit = square_bit(to);
    if (from != to) {
        men_bits[s][piece[to]] ^= from_bit | to_bit;
        colour_bits[s] ^= from_bit | to_bit;
        piece[from] = piece[to];
        colour[from] = s;
        piece[to] = captured;
        colour[to] = e + (EMPTY - e) * (captured == EMPTY);   // no branch on whether it was a capture
    }
    // the king squares from the sets, with no branch on which man moved
    white_king_sq = __builtin_ctzll(men_bits[WHITE][KING]);
    black_king_sq = __builtin_ctzll(men_bits[BLACK][KING]);

    if (captured != EMPTY) {
        men_bits[e][captured] |= to_bit;
        colour_bits[e] |= to_bit;
        count_change(e, captured, 1);
    }
    if (type >= MOVE_CASTLE && type != MOVE_DOUBLE) {
        if (is_promotion(type)) {
            const int promoted = piece[from];
            count_change(s, promoted, -1);
            count_change(s, PAWN, 1);
            piece[from] = PAWN;
            men_bits[s][promoted] ^= from_bit;
            men_bits[s][PAWN] ^= from_bit;
        } else if (type == MOVE_EP) {
            const int victim = s == WHITE ? to + 8 : to - 8;
            piece[victim] = PAWN;
            colour[victim] = e;
            men_bits[e][PAWN] |= square_bit(victim);
            colour_bits[e] |= square_bit(victim);
            count_change(e, PAWN, 1);
        } else if (type == MOVE_CASTLE) {
            const int rook_from = castle_rook_origin[history_count];
            if (rook_from != NO_SQUARE) {
                const int rook_to = castle_rook(to, false).to;
                const uint64_t rook_path = square_bit(rook_from) ^ square_bit(rook_to);
                men_bits[s][ROOK] ^= rook_path;
                colour_bits[s] ^= rook_path;
                piece[rook_from] = ROOK;
                colour[rook_from] = s;
                if (rook_to != from) {   // the king may have started on the rook's square
                    piece[rook_to] = EMPTY;
                    colour[rook_to] = EMPTY;
                }
            }
        }
    }
    check_consistency("unmake_move");
}

int trim_history() {
    if (history_count <= GAME_HISTORY_SIZE - HISTORY_SEARCH_ROOM) return 0;
    // Records older than half the history lie more than fifty moves back: the
    // fifty-move rule has long come into force for them.
    constexpr int KEEP_AT_MOST = GAME_HISTORY_SIZE / 2;
    int keep = fifty_count < history_count ? fifty_count : history_count;
    if (keep > KEEP_AT_MOST) keep = KEEP_AT_MOST;
    int drop = history_count - keep;
    drop -= drop & 1;
    history_count -= drop;
    memmove(game_history, game_history + drop, size_t(history_count) * sizeof game_history[0]);
    memmove(castle_rook_origin, castle_rook_origin + drop, size_t(history_count) * sizeof castle_rook_origin[0]);
    // the king safety entries carry the key of their position and need no move
    check_consistency("trim_history");
    return drop;
}

void make_null_move() {
    // The side that passes leaves its king where it was: safe when it was not
    // in check. The king of the side that gets the move stood as it stands.
    const KingSafety &before = safety[history_count];
    const bool known = before.key == hash_key;
    const bool passer_safe = known && before.check_known && !before.in_check;
    const bool next_safe = known && before.mover_safe;
    write_record(no_move, EMPTY);
    if (ep_square != -1) hash_key ^= zobrist_ep[ep_square];
    hash_key ^= zobrist_side[side] ^ zobrist_side[1 - side];
    fifty_count++;
    ply++;
    history_count++;
    ep_square = -1;
    side = 1 - side;
    fresh_entry(hash_key, passer_safe).check_known = next_safe;   // and then not in check
}

void unmake_null_move() {
    history_count--;
    const HistoryRecord &r = game_history[history_count];
    hash_key = r.hash_key;
    ep_square = r.ep_square;
    castle_rights = r.castle_rights;
    fifty_count = r.fifty_count;
    side = 1 - side;
    ply--;
}
