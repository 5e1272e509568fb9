/*
 * Scores a position for the side to move. The material total picks one of three phases; a lead far
 * outside the window or a drawn balance answers at once, and the thread's cache is asked next. A
 * full pass then adds its terms into white_score and black_score, which the terms share as running
 * state, so the order of the steps matters. The transition phase keeps separate middlegame and
 * endgame totals and blends them. Only a pass that reaches the end is stored in the cache. When a
 * trace is set, the totals are recorded along the way.
 */
#include "eval/evaluate.h"

#include "board/position.h"
#include "eval/cache.h"
#include "eval/king_attack.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"

thread_local int total_material;             // both sides' piece and pawn material
// Baseline for trading_when_ahead, which compares the current material with these to see what has
// been traded since.
thread_local int root_white_piece_material, root_black_piece_material;   // material at the root of the search
thread_local int root_white_pawn_material, root_black_pawn_material;

// One pointer shared by all threads, unlike the totals above, so only one thread may evaluate
// while it is set.
EvalTrace *eval_trace;          // set only by the diagnostic

constexpr int LAZY_MARGIN_OPENING = 199;
constexpr int LAZY_MARGIN_TRANSITION = 499;
// The transition phase spans totals 3035 to 4020, so the two blend weights in evaluate add up to
// 4020 - 3035.
constexpr int BLEND_RANGE = OPENING_MATERIAL_FLOOR - (ENDGAME_MATERIAL_CEILING + 1);   // 985
constexpr int TRADE_DOWN_DIVISOR = 100;   // per pawn of enemy pieces traded since the root
constexpr int PAWNS_TRADED_WHEN_AHEAD = 5;
constexpr int OPPOSITE_BISHOPS_DIVISOR = 16;
constexpr int SAME_BISHOPS_DIVISOR = 8;
constexpr int ROOK_ENDING_DIVISOR = 4;

namespace {

inline int minors(int knights, int bishops) { return knights + bishops; }

// Material balances that cannot be won, with no pawn and no queen on the board.
bool drawn_material() {
    // A single pawn or queen on either side rules the whole test out; below this line only rooks
    // and minor pieces are left to count.
    if (white_pawns || black_pawns || white_queens || black_queens) return false;
    const int wm = minors(white_knights, white_bishops), bm = minors(black_knights, black_bishops);
    if (white_rooks > 0) {
        if (white_rooks == 1 && black_rooks == 1) return wm <= 1 && bm <= 1;
        // A lone rook against exactly two minor pieces; the mirrored case, with Black holding the
        // rook, is tested once White is known to have no rook.
        if (white_rooks == 1 && black_rooks == 0) return wm == 0 && bm == 2;
        return false;
    }
    if (black_rooks > 0) return black_rooks == 1 && bm == 0 && wm == 2;
    if (white_bishops > 0 || black_bishops > 0) {
        int d = white_bishops - black_bishops;
        // Bishops alone, at most one apart: two against one is drawn, two against none gives d = 2
        // and is not. Any knight beside them also makes this false.
        return white_knights == 0 && black_knights == 0 && d >= -1 && d <= 1;
    }
    // Bare kings end up here as well and count as drawn; three knights on one side do not.
    return white_knights <= 2 && black_knights <= 2;
}

void trace_row(const char *name, int split, int white, int black, int white_e, int black_e) {
    EvalTrace &t = *eval_trace;
    // Rows beyond the array's end are dropped. The caller must have checked that eval_trace is
    // set.
    if (t.row_count >= EVAL_TRACE_ROWS) return;
    t.rows[t.row_count++] = {name, split, white, black, white_e, black_e};
}

inline void trace_scores(const char *name) {
    if (eval_trace) trace_row(name, 0, white_score, black_score, 0, 0);
}

// In the transition phase the pending white_score / black_score belong to the
// middlegame (to_mg) or the endgame totals.
inline void trace_split(const char *name, bool to_mg, bool pending) {
    if (!eval_trace) return;
    // pending says that the current group still sits in white_score and black_score; once those
    // are added to a total it must be false, or the group would be shown twice.
    int ws = pending ? white_score : 0, bs = pending ? black_score : 0;
    if (to_mg) trace_row(name, 1, white_mg + ws, black_mg + bs, white_eg, black_eg);
    else trace_row(name, 1, white_mg, black_mg, white_eg + ws, black_eg + bs);
}

// Passes the score through unchanged, so that an early return can note its reason in the same
// statement.
inline int trace_exit(const char *why, int score) {
    if (eval_trace) eval_trace->exit = why;
    return score;
}

// The piece loop with its totals shown kind by kind: each piece's share is
// booked to its kind, and the running totals follow the kinds in order.
void traced_piece_loop(int phase) {
    static const char *const KIND_NAME[6] = {"pawns", "knights", "bishops", "rooks", "queens", "kings"};
    const bool split = phase == TRANSITION_PHASE;
    // Outside the transition phase the last two pointers still follow the endgame totals, but
    // split is 0 then and marks only the first two columns as meaningful.
    int *const totals[4] = {split ? &white_mg : &white_score, split ? &black_mg : &black_score, &white_eg, &black_eg};
    int at[4], sums[6][4] = {};
    for (int j = 0; j < 4; j++) at[j] = *totals[j];
    for (uint64_t b = occupied_squares(); b; b &= b - 1) {
        const int sq = __builtin_ctzll(b);
        int before[4];
        for (int j = 0; j < 4; j++) before[j] = *totals[j];
        if (phase == OPENING_PHASE) opening_piece_term(sq);
        else if (phase == TRANSITION_PHASE) transition_piece_term(sq);
        else endgame_piece_term(sq);
        // One piece may change either side's totals, so the change in all four is booked. The
        // piece code is the index, and KIND_NAME must keep the same order.
        for (int j = 0; j < 4; j++) sums[piece[sq]][j] += *totals[j] - before[j];
    }
    for (int k = 0; k < 6; k++) {
        for (int j = 0; j < 4; j++) at[j] += sums[k][j];
        trace_row(KIND_NAME[k], split, at[0], at[1], at[2], at[3]);
    }
}

// Trading pieces when ahead in pieces, keeping pawns when behind.
inline void trading_when_ahead() {
    if (white_piece_material > black_piece_material) {
        // If Black's pieces fell from 1300 at the root to 800 now, White gains 500 / 100 = 5. Less
        // than 100 traded gives nothing, as the division drops the remainder.
        if (black_piece_material < root_black_piece_material)
            white_score += (root_black_piece_material - black_piece_material) / TRADE_DOWN_DIVISOR;
        if (white_pawn_material < root_white_pawn_material) black_score += PAWNS_TRADED_WHEN_AHEAD;
    } else if (black_piece_material > white_piece_material) {
        if (white_piece_material < root_white_piece_material)
            black_score += (root_white_piece_material - white_piece_material) / TRADE_DOWN_DIVISOR;
        if (black_pawn_material < root_black_pawn_material) white_score += PAWNS_TRADED_WHEN_AHEAD;
    }
}

// White's lead, or Black's when Black is to move, with no branch on the side.
inline int side_relative(int white, int black) { return (white - black) * (2 * side - 1); }
static_assert(WHITE == 1 && BLACK == 0, "2 * side - 1 is +1 for White, -1 for Black");

// Endgame phase: true, with the score in result, when the lone-bishop rule ends the evaluation.
inline bool endgame_rules_return(int &result) {
    // only kings, one bishop each and pawns
    if (white_bishops == 1 && black_bishops == 1 && white_queens + black_queens == 0 &&
        white_rooks + black_rooks == 0 && white_knights + black_knights == 0) {
        // The score so far, material and piece terms, is scaled by the number of pawns: a lead of
        // 160 with 6 pawns becomes 160 * 6 / 16 = 60 with opposite bishops. Tempo and the later
        // terms are left out.
        const int s = side_relative(white_score, black_score);
        const int p = white_pawns + black_pawns;
        if (white_bishop_colour != black_bishop_colour) {
            result = trace_exit("bishops of opposite colours", s * p / OPPOSITE_BISHOPS_DIVISOR);
            return true;
        }
        // With bishops of one colour and a pawn lead of two or more, the rule does not apply and
        // the evaluation goes on.
        const int d = white_pawns - black_pawns;
        if (d >= -1 && d <= 1) {
            result = trace_exit("bishops of one colour, balanced pawns", s * p / SAME_BISHOPS_DIVISOR);
            return true;
        }
    }
    return false;
}

}  // namespace

void prepare_evaluation() {
    pawn_info = &probe_pawns();
    // Must be cleared before the piece loop, because the piece terms add to these sets and would
    // otherwise keep squares from the previous position.
    piece_attacks[BLACK] = piece_attacks[WHITE] = 0;
}

void ecache_forget_position() {
    EvalCacheEntry &slot = ecache_slot(hash_key);
    // The complement differs from hash_key whatever its value, so the next probe must miss; a zero
    // key would match a position whose hash is 0. Whatever entry held the slot is lost.
    slot.key = ~hash_key;
    slot.score = 0;
}

int evaluate(int alpha, int beta) {
    // material and phase
    const int w = white_piece_material + white_pawn_material;
    const int b = black_piece_material + black_pawn_material;
    const int t = w + b;
    total_material = t;
    const int phase = material_phase(t);
    if (eval_trace) {
        eval_trace->phase = phase;
        eval_trace->total_material = t;
        eval_trace->exit = nullptr;
        // Reset on each call, so an evaluation that leaves before the first group shows no rows
        // from the one before.
        eval_trace->row_count = 0;
    }

    if (phase != ENDGAME_PHASE) {
        // far outside the window material alone answers
        const int lead = side_relative(w, b);
        const int margin = phase == OPENING_PHASE ? LAZY_MARGIN_OPENING : LAZY_MARGIN_TRANSITION;
        white_score = w;
        black_score = b;
        // In the opening phase a lead of 300 against a beta of 100 gives 300 - 199 = 101, which is
        // above 100, so beta is returned. Such a result depends on the caller's window and
        // therefore is not cached.
        if (lead - margin > beta) return trace_exit("lazy exit above beta", beta);
        if (lead + margin < alpha) return trace_exit("lazy exit below alpha", alpha);
    } else if (drawn_material()) {
        return trace_exit("drawn material", 0);   // not cached: found again at once
    }

    // a full evaluation needs the pawns' entry too: its fetch runs beside the cache probe's
    pawn_prefetch();
    EvalCacheEntry &slot = ecache_slot(hash_key);
    // The full key is compared because different positions can share a slot. The reference is kept
    // for the store at the end.
    if (slot.key == hash_key) return trace_exit("cache hit", slot.score);

    if (phase == ENDGAME_PHASE) {
        // The other phases set these totals before their lazy test; the endgame has skipped that
        // branch and must start from material here.
        white_score = w;
        black_score = b;
    }
    prepare_evaluation();
    trace_scores("material");

    if (phase == OPENING_PHASE) {
        if (eval_trace) traced_piece_loop(phase);
        else opening_piece_terms();
        blocked_centre_pawns();
        trace_scores("blocked centre pawns");
        bishop_pair(false);
        knight_and_rook_pairs();
        trace_scores("bishop, knight, rook pairs");
        trapped_bishops();
        trace_scores("trapped bishops");
        imbalance_middlegame();
        trace_scores("imbalance");
        king_attack_after_piece_loop();
        trace_scores("king attack");
    } else if (phase == TRANSITION_PHASE) {
        // Both halves start from the full material, since the blend below takes a weighted average
        // of them rather than a sum.
        white_mg = white_eg = white_score;
        black_mg = black_eg = black_score;
        if (eval_trace) traced_piece_loop(phase);
        else transition_piece_terms();

        // These totals now serve as a scratch pair: the next three terms add to them, and the sum
        // is then moved into the middlegame totals.
        white_score = black_score = 0;
        blocked_centre_pawns();
        trace_split("blocked centre pawns", true, true);
        imbalance_middlegame();
        trace_split("imbalance (middlegame)", true, true);
        king_attack_after_piece_loop();
        trace_split("king attack", true, true);
        white_mg += white_score;
        black_mg += black_score;

        bad_bishops(white_eg, black_eg);
        // Not pending: white_score and black_score still hold the middlegame sum already added
        // above, which would otherwise be shown in the endgame columns.
        trace_split("bad bishop", false, false);

        // Cleared again, or the middlegame terms would leak into the endgame totals.
        white_score = black_score = 0;
        imbalance_endgame();
        white_eg += white_score;
        black_eg += black_score;
        trace_split("imbalance (endgame)", false, false);

        // the sum is formed first and divided once
        white_score = (white_eg * (OPENING_MATERIAL_FLOOR - t) + white_mg * (t - ENDGAME_MATERIAL_CEILING - 1)) / BLEND_RANGE;
        // At 4020 the endgame weight is 0, at 3035 the middlegame weight is 0. At 3500 the weights
        // are 520 and 465, so an endgame total of 1800 and a middlegame total of 1900 give 1819500
        // / 985 = 1847.
        black_score = (black_eg * (OPENING_MATERIAL_FLOOR - t) + black_mg * (t - ENDGAME_MATERIAL_CEILING - 1)) / BLEND_RANGE;
        trace_scores("blend");

        // Added after the blend, so these pair terms and the trapped bishops count in full
        // whatever the material total.
        bishop_pair(false);
        knight_and_rook_pairs();
        trace_scores("bishop, knight, rook pairs");
        trapped_bishops();
        trace_scores("trapped bishops");
    } else {
        if (eval_trace) traced_piece_loop(phase);
        else endgame_piece_terms();

        int result;
        // Leaves before the store at the end, so these scaled scores are worked out again on each
        // visit.
        if (endgame_rules_return(result)) return result;

        bad_bishops(white_score, black_score);
        trace_scores("bad bishop");
        bishop_pair(true);
        knight_and_rook_pairs();
        trace_scores("bishop, knight, rook pairs");
        pawn_shortage();
        trace_scores("pawn shortage");
        trapped_bishops();
        trace_scores("trapped bishops");
        imbalance_endgame();
        trace_scores("imbalance");

        // rook endings that the extra pawn or piece rarely wins
        if (white_queens + black_queens == 0 && white_rooks == 1 && black_rooks == 1) {
            const int wm = minors(white_knights, white_bishops), bm = minors(black_knights, black_bishops);
            const int wp = white_pawns, bp = black_pawns;
            if ((wp == 1 && bp == 0 && wm <= 1 && bm == 1) || (wp == 1 && bp == 1 && wm <= 1 && bm <= 1) ||
                (wp == 0 && bp == 1 && wm == 1 && bm <= 1)) {
                // Dividing both totals quarters the lead: 620 against 500 becomes 155 against 125,
                // a lead of 30 instead of 120.
                white_score /= ROOK_ENDING_DIVISOR;
                black_score /= ROOK_ENDING_DIVISOR;
                trace_scores("rook ending");
            } else if (wp >= 2 && wp <= 3 && bp == 0 && wm == 0 && bm == 1) {
                if (black_score > 0) return trace_exit("rook ending: no winning chances", 0);
            } else if (wp == 0 && bp >= 2 && bp <= 3 && wm == 1 && bm == 0) {
                if (white_score > 0) return trace_exit("rook ending: no winning chances", 0);
            }
        }
    }

    // Comes after the rook-ending division, so its points are not scaled down.
    trading_when_ahead();
    trace_scores("trading when ahead");

    // Tempo is added after the sign is turned to the side to move, so it favours that side for
    // either colour. Neither alpha nor beta enters this score, so the cached value can answer a
    // call with another window.
    const int score = side_relative(white_score, black_score) + TEMPO;
    slot.key = hash_key;
    slot.score = score;
    return score;
}
