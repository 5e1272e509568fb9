#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/timecontrol.h"

constexpr int DELTA_SAFETY = 200;            // what a capture may gain beyond the victim's value
constexpr int DELTA_QUEEN = QUEEN_VALUE;     // deltas above these need the named victims to catch up
constexpr int DELTA_ROOK = ROOK_VALUE;
constexpr int DELTA_MINOR = BISHOP_VALUE;
constexpr int DELTA_PAWN = PAWN_VALUE;
constexpr int QUIESCE_MAX_PLY = 62;

// Is there an enemy man worth enough to close a gap of delta?
static bool victim_can_close(int delta, int enemy) {
    const bool queen = enemy == WHITE ? white_queens > 0 : black_queens > 0;
    const bool rook = enemy == WHITE ? white_rooks > 0 : black_rooks > 0;
    const bool minor = enemy == WHITE ? white_bishops + white_knights > 0 : black_bishops + black_knights > 0;
    if (delta > DELTA_QUEEN) return false;
    if (delta > DELTA_ROOK) return queen;
    if (delta > DELTA_MINOR) return queen || rook;
    if (delta > DELTA_PAWN) return queen || rook || minor;
    return true;
}

int quiesce(int alpha, int beta) {
    if (poll_due()) check_interrupt(alpha);
    if (stop_request) return 0;
    if (ply > sel_depth) sel_depth = ply;
    pv_length[ply] = ply;
    if (ply > QUIESCE_MAX_PLY) return evaluate(alpha, beta);

    const int stand = evaluate(alpha, beta);
    if (stand >= beta) return beta;
    if (stand > alpha) alpha = stand;

    // Delta: how much material a capture must win to lift the score to alpha.
    total_material = both_sides_material();
    int delta = 0;
    if (total_material > DELTA_PHASE_MATERIAL) {
        const int own = side == WHITE ? white_piece_material + white_pawn_material
                                      : black_piece_material + black_pawn_material;
        const int opp = side == WHITE ? black_piece_material + black_pawn_material
                                      : white_piece_material + white_pawn_material;
        delta = alpha - DELTA_SAFETY - (own - opp);
        if (!victim_can_close(delta, 1 - side)) return stand;
    }

    Move list[MAX_MOVES];
    const int count = generate_captures(list);
    boost_moves(count, list, no_move);
    if (count > 0) {
        pick_move(0, count, list);
        ecache_prefetch(key_after_move(list[0]));
    }
    for (int i = 0; i < count; i++) {
        const Move m = list[i];
        // the next capture is picked, and its evaluation slot fetched, while this one is searched
        if (i + 1 < count) {
            pick_move(i + 1, count, list);
            ecache_prefetch(key_after_move(list[i + 1]));
        }
        if (m.type <= MOVE_DOUBLE) {
            if (m.score == LOSING_CAPTURE) continue;
            if (piece_value[piece[m.to]] <= delta) continue;
        }
        if (!make_move(m)) continue;
        node_count++;
        const int score = -quiesce(-beta, -alpha);
        unmake_move();
        if (score >= beta) return beta;
        if (score > alpha) {
            alpha = score;
            update_pv(m);
        }
    }
    return alpha;
}
