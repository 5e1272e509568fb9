#include "search/search.h"

#include "bitbases/egbb.h"
#include "bitbases/syzygy.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "search/draw_rules.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/timecontrol.h"
#include "search/tt.h"

constexpr int MAX_SEARCH_PLY = 62;            // deeper nodes are evaluated statically
constexpr int HIGHEST_REAL_SCORE = 32765;     // no node below the root can score above this
constexpr int LOWEST_BETA_TO_SEARCH = -32764;
constexpr int BITBASE_SCORE_LIMIT = 32511;    // no probe inside a window of mate scores
constexpr int BITBASE_MAX_OTHER_MEN = 3;      // what the probe takes besides the kings
constexpr int BITBASE_FEW_MEN = 4;
constexpr int BITBASE_LOAD_ALL = 3;
// The search adds its own distance to the table's: every table win it can
// return stays on the bitbases' scale, below the mates the search proves.
static_assert(BITBASE_WIN_SCORE - BITBASE_LONGEST_WIN - (MAX_SEARCH_PLY + 1) >= BITBASE_MATE_BOUND,
              "table wins seen in the search stay on the bitbases' scale");

constexpr int RAZOR_DEPTH[4] = {8, 24, 32, 40};
constexpr int RAZOR_MARGIN[4] = {125, 300, 500, 900};   // by remaining depth: 1, 3, 4, 5 plies

constexpr int NULL_MIN_PIECE_MATERIAL = KNIGHT_VALUE - 1;   // a piece at least: with only pawns zugzwang is too likely
constexpr int NULL_REDUCTION_ENDGAME = 3;
constexpr int NULL_REDUCTION_MIDGAME = 4;
constexpr int NULL_DEEPER_REDUCTION[3] = {48, 88, 128};   // one more ply above each
constexpr int NULL_VERIFY_DEPTH = 48;
constexpr int NULL_VERIFY_MATERIAL = 1265;     // more pieces than this: no zugzwang worth verifying
constexpr int VERIFY_NODE_DEPTH = 40;          // the verifying node at depth - 40
constexpr int VERIFY_CHILD_DEPTH = 48;         // its children at depth - 48
constexpr int MATE_THREAT_MARGIN = 32764;      // null move mated within two plies

constexpr int IID_DEPTH = 64;

constexpr int RECAPTURE_MARGIN = 50;
constexpr int HALF_PLY = 4;
constexpr int EXTEND_ROOK_ENDING = 12;         // a rook exchanged into a pawn ending
constexpr int EXTEND_QUEEN_ENDING = 16;

constexpr int LMR_FROM_MOVE = 4;
constexpr int LMR_FROM_DEPTH = 16;
constexpr int LMR_DEEP_FROM_MOVE = 9;
constexpr int LMR_DEEP_FROM_DEPTH = 24;
constexpr int LMR_HISTORY_PERCENT = 66;
constexpr int LMR_DEEP_HISTORY_PERCENT = 33;
constexpr int LMR_REDUCTION = 16;
constexpr int LMR_DEEP_REDUCTION = 24;

// A move with at most this much depth left after its extension (under two
// plies) and no check is answered by a quiescence search.
constexpr int FRONTIER_DEPTH = 15;

// History counters stop growing here, far above any ordering bonus, so that
// no addition to them or to a move's score can overflow.
constexpr int HISTORY_CEILING = 1 << 30;

void note_alpha_raise(const Move &m, int plies) {
    int &h = history[m.from][m.to];
    h = h < HISTORY_CEILING - plies ? h + plies : HISTORY_CEILING;
    if (h > max_history) max_history = h;
    if (max_history > MAX_HISTORY_LIMIT) max_history = MAX_HISTORY_LIMIT;
}

void note_cut_off(const Move &m, int score) {
    if (score >= MATE_BOUND) {
        mate_killer[ply] = m;
    } else if (colour[m.to] == EMPTY && m.type <= MOVE_DOUBLE) {
        killer2[ply] = killer1[ply];
        killer1[ply] = m;
    }
}

// A draw by repetition: the position occurred before since the last capture
// or pawn move (each record holds the key before its move). The scan never
// reaches before the first record, also when the history was emptied.
static bool is_repetition() {
    if (fifty_count <= 0) return false;
    int first = history_count - fifty_count;
    if (first < 0) first = 0;
    for (int i = first; i < history_count; i++)
        if (game_history[i].hash_key == hash_key) return true;
    return false;
}

// The men on the board besides the two kings.
static int other_men() {
    return white_pawns + white_knights + white_bishops + white_rooks + white_queens + black_pawns + black_knights +
           black_bishops + black_rooks + black_queens;
}

static int bitbase_probe_allowed(int men) {
    const int lim = 2 * iteration_depth / 3;
    if (ply < lim) {
        if (history_count <= 0) return 0;
        const HistoryRecord &last = game_history[history_count - 1];
        // Near the root, only where the last move changed the material or moved a pawn.
        return last.captured != EMPTY || piece[last.move.to] == PAWN;
    }
    if (ply == lim) return 1;
    return (bitbase_load_type > 0 && men <= BITBASE_FEW_MEN) || bitbase_load_type == BITBASE_LOAD_ALL;
}

// Re-searches a null-move cut-off without the null move, at reduced depth, to
// catch zugzwang. Updates no killer or history and stores nothing.
static int verify_null_cut(int alpha, int beta, int depth) {
    if (poll_due()) check_interrupt(alpha);
    if (stop_request) return 0;
    pv_length[ply] = ply;
    if (ply > MAX_SEARCH_PLY) return evaluate(alpha, beta);

    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    boost_moves(count, list, no_move);
    int best = -MATE_SCORE, a = alpha;
    for (int i = 0; i < count; i++) {
        pick_move(i, count, list);
        const Move m = list[i];
        if (!make_move(m)) continue;
        node_count++;
        const int s = -search(-beta, -a, depth - VERIFY_CHILD_DEPTH, 1);
        unmake_move();
        if (stop_request) return 0;
        if (s <= best) continue;
        if (s <= a) {
            best = s;
            continue;
        }
        if (s >= beta) return beta;
        a = s;
        best = s;
        update_pv(m);
    }
    return best;
}

static int extension(const Move &m, bool pv_node, bool in_check, int mate_threat) {
    if (!pv_node) return in_check ? HALF_PLY : 0;
    const HistoryRecord &last = game_history[history_count - 1];
    int x = 0;
    bool recapture = false;
    if (history_count >= 2) {
        const HistoryRecord &before = game_history[history_count - 2];
        recapture = last.captured != EMPTY && before.captured != EMPTY && last.move.to == before.move.to &&
                    piece_value[last.captured] - piece_value[before.captured] <= RECAPTURE_MARGIN;
    }
    if (in_check || (mate_threat && ply <= 2 * iteration_depth) || recapture) {
        x = ONE_PLY;
    } else if (total_material <= ENDGAME_MATERIAL_CEILING && piece[m.to] == PAWN) {
        // in the endgame phase, a pawn close to promotion, of either colour
        const int row = row_of(m.to);
        if (row == 1 || row == 6)
            x = ONE_PLY;
        else if (row == 2 || row == 5)
            x = HALF_PLY;
    }
    if (total_material <= ENDGAME_MATERIAL_CEILING && last.captured >= KNIGHT && last.captured <= QUEEN &&
        white_piece_material == 0 && black_piece_material == 0) {
        // the last piece came off: a pawn ending needs to be seen to its end
        x = last.captured == QUEEN ? EXTEND_QUEEN_ENDING : last.captured == ROOK ? EXTEND_ROOK_ENDING : ONE_PLY;
    }
    return x;
}

// The shared step of the move loops, forced inline into the search's own
// loop, which runs at every node; the root calls it through search_made_move.
#define MOVE_LOOP_STEP static inline __attribute__((always_inline))

MOVE_LOOP_STEP int reduction_of(const Move &m, int legal, int depth, int extension, bool gives_check,
                                bool may_go_deeper) {
    if (legal < LMR_FROM_MOVE || depth < LMR_FROM_DEPTH || extension != 0 || gives_check || follow_pv ||
        m.score >= max_history * LMR_HISTORY_PERCENT / 100)
        return 0;
    // one step more for a late move of low history in the opening phase
    if (may_go_deeper && legal >= LMR_DEEP_FROM_MOVE && depth >= LMR_DEEP_FROM_DEPTH &&
        m.score < max_history * LMR_DEEP_HISTORY_PERCENT / 100 && total_material > OPENING_MATERIAL_FLOOR)
        return LMR_DEEP_REDUCTION;
    return LMR_REDUCTION;
}

MOVE_LOOP_STEP int made_move_score(const Move &m, int alpha, int beta, int depth, int extension, int legal,
                                   bool gives_check, bool may_go_deeper) {
    const int d = depth + extension;
    const bool frontier = d <= FRONTIER_DEPTH && !gives_check;
    if (legal == 1) return frontier ? -quiesce(-beta, -alpha) : -search(-beta, -alpha, d - ONE_PLY, 1);
    // a later move only has to show it is no worse, at first with a null
    // window and, when it is a late one with a poor history, shallower
    const int reduction = reduction_of(m, legal, depth, extension, gives_check, may_go_deeper);
    int s = reduction ? -search(-alpha - 1, -alpha, depth - reduction, 1) : alpha + 1;
    if (s > alpha) {
        s = frontier ? -quiesce(-alpha - 1, -alpha) : -search(-alpha - 1, -alpha, d - ONE_PLY, 1);
        if (s > alpha && s < beta) s = -search(-beta, -alpha, d - ONE_PLY, 1);
    }
    return s;
}

int search_made_move(const Move &m, int alpha, int beta, int depth, int extension, int legal, bool gives_check,
                     bool may_go_deeper) {
    return made_move_score(m, alpha, beta, depth, extension, legal, gives_check, may_go_deeper);
}

int search(int alpha, int beta, int depth, int allow_null) {
    if (poll_due()) check_interrupt(alpha);
    if (stop_request) return 0;
    if (ply > sel_depth) sel_depth = ply;
    if (alpha > HIGHEST_REAL_SCORE) return alpha;
    const bool in_check = king_in_check();
    if (beta < LOWEST_BETA_TO_SEARCH && !in_check) return beta;
    if (is_repetition()) return 0;

    pv_length[ply] = ply;
    if ((depth < ONE_PLY && !in_check) || ply > MAX_SEARCH_PLY) return quiesce(alpha, beta);
    const bool pv_node = beta - alpha > 1;

    // transposition table
    int flag, null_ok;
    Move hash_move;
    const int hashed = tt_probe(depth + history_count, beta, flag, hash_move, null_ok);
    if (hashed != MATE_SCORE) {
        if (flag == HASH_UPPER && hashed <= alpha) {
            update_pv(hash_move);
            return alpha;
        }
        if (flag == HASH_LOWER && hashed >= beta) {
            update_pv(hash_move);
            return beta;
        }
        if (flag == HASH_EXACT && !pv_node) {
            update_pv(hash_move);
            return hashed;
        }
    }
    const bool null_allowed = allow_null && null_ok;

    // endgame bitbases, then the Syzygy tables for what they leave: the
    // bitbases know the distance to mate, the Syzygy tables only the result,
    // and only just after a capture or pawn move
    if (alpha < BITBASE_SCORE_LIMIT && beta > -BITBASE_SCORE_LIMIT) {
        if (bitbases_available) {
            const int others = other_men();
            const int men = others + 2;
            if (men <= egbb_men && others <= BITBASE_MAX_OTHER_MEN && bitbase_probe_allowed(men)) {
                const int result = probe_bitbase_position();
                if (result != BITBASE_NO_INFO) return result > 0 ? result - ply : result < 0 ? result + ply : 0;
            }
        }
        const int table_men = syzygy_probe_men();
        if (table_men > 0 && fifty_count == 0 && castle_rights == 0) {
            const int men = other_men() + 2;
            if (men < table_men || (men == table_men && depth >= syzygy_probe_depth * ONE_PLY)) {
                const int result = probe_syzygy_wdl();
                if (result != SYZYGY_NO_RESULT) return syzygy_score(result, ply);
            }
        }
    }

    const int e = evaluate(alpha, beta);

    // razoring: far below beta with little depth left, trust the captures
    if (!in_check && !pv_node && is_no_move(hash_move) && e + RAZOR_MARGIN[0] < beta) {
        for (int r = 0; r < 4; r++) {
            if (depth > RAZOR_DEPTH[r]) continue;
            if (r > 0 && !(e + RAZOR_MARGIN[r] < beta)) break;
            const int q = quiesce(alpha, beta);
            return q > e + RAZOR_MARGIN[r] ? q : e + RAZOR_MARGIN[r];
        }
    }

    // null move
    int mate_threat = 0;
    const int own_pieces = side == WHITE ? white_piece_material : black_piece_material;
    if (null_allowed && !in_check && !follow_pv && e >= beta && beta >= ply - (MATE_SCORE - 1) &&
        own_pieces > NULL_MIN_PIECE_MATERIAL && history_count < GAME_HISTORY_SIZE) {
        total_material = both_sides_material();
        // in the opening phase one ply more
        int r = total_material <= OPENING_MATERIAL_FLOOR ? NULL_REDUCTION_ENDGAME : NULL_REDUCTION_MIDGAME;
        for (int limit : NULL_DEEPER_REDUCTION)
            if (depth > limit) r++;
        const int nd = depth - ONE_PLY * r;
        null_depth = nd;
        make_null_move();
        int v = nd < ONE_PLY ? -quiesce(-beta, 1 - beta) : -search(-beta, 1 - beta, nd, 0);
        unmake_null_move();
        if (stop_request) return 0;   // an unfinished result must not reach the table
        if (v >= beta) {
            if (depth < NULL_VERIFY_DEPTH || own_pieces > NULL_VERIFY_MATERIAL) {
                tt_store(HASH_LOWER, depth + history_count, beta, no_move);
                return v;
            }
            null_depth = depth - VERIFY_NODE_DEPTH;
            const int verified = verify_null_cut(alpha, beta, depth);
            if (stop_request) return 0;
            if (verified >= beta) {
                tt_store(HASH_LOWER, depth + history_count, beta, no_move);
                return verified;
            }
            v = verified;
        }
        mate_threat = v < ply - MATE_THREAT_MARGIN ? 1 : 0;
    }

    // internal iterative deepening: find a move to try first
    if (is_no_move(hash_move) && pv_node && depth >= IID_DEPTH) {
        search(alpha, beta, depth / 2, 1);
        hash_move = pv[ply][ply];
    }

    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    boost_moves(count, list, hash_move);
    int best = -MATE_SCORE, hash_flag = HASH_UPPER, legal = 0;
    Move best_move = no_move;
    for (int i = 0; i < count; i++) {
        pick_move(i, count, list);
        const Move m = list[i];
        if (!make_move(m)) continue;
        tt_prefetch(hash_key);
        ecache_prefetch(hash_key);
        legal++;
        node_count++;
        const bool gives_check = king_in_check();
        total_material = both_sides_material();
        const int x = extension(m, pv_node, in_check, mate_threat);
        const int s = made_move_score(m, alpha, beta, depth, x, legal, gives_check, true);
        unmake_move();
        if (stop_request) return best;
        if (s > best) {
            best = s;
            best_move = m;
            if (s > alpha) {
                note_alpha_raise(m, depth / ONE_PLY);
                if (s >= beta) {
                    note_cut_off(m, s);
                    tt_store(HASH_LOWER, depth + history_count, beta, m);
                    return s;
                }
                update_pv(m);
                alpha = s;
                hash_flag = HASH_EXACT;
            }
        }
    }

    if (legal == 0) {
        best = in_check ? ply - MATE_SCORE : 0;   // mated, or stalemate
    } else if (fifty_count >= FIFTY_MOVE_PLIES) {
        return 0;
    }
    tt_store(hash_flag, depth + history_count, best, best_move);
    return best;
}
