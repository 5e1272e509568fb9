#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/timecontrol.h"

constexpr int CAPTURE_BASE = 3000000;        // plus 100 x victim code minus attacker code
constexpr int QUEENING_SCORE = 3000050;      // a pawn reaching the last rank, by push or capture
constexpr int LOSING_CAPTURE = -1;           // flagged by is_bad_capture: generated, never searched
constexpr int EN_PASSANT_SCORE = 0;
constexpr int DELTA_SAFETY = 200;            // what a capture may gain beyond the victim's value
constexpr int DELTA_PHASE_MATERIAL = 3035;   // at or below, every capture is worth trying
constexpr int DELTA_QUEEN = QUEEN_VALUE;     // deltas above these need the named victims to catch up
constexpr int DELTA_ROOK = ROOK_VALUE;
constexpr int DELTA_MINOR = BISHOP_VALUE;
constexpr int DELTA_PAWN = PAWN_VALUE;
constexpr int QUIESCE_MAX_PLY = 62;

static inline void push(Move *list, int &count, int from, int to, int type, int score) {
    list[count].from = from;
    list[count].to = to;
    list[count].type = type;
    list[count].score = score;
    count++;
}

static inline void push_capture(Move *list, int &count, int from, int to) {
    int score = is_bad_capture(from, to) ? LOSING_CAPTURE : CAPTURE_BASE + 100 * piece[to] - piece[from];
    push(list, count, from, to, MOVE_NORMAL, score);
}

static inline void pawn_capture(Move *list, int &count, int from, int to, int enemy, bool queening) {
    if (colour[to] != enemy) return;
    if (queening)
        push(list, count, from, to, MOVE_PROMO_Q, QUEENING_SCORE);
    else
        push_capture(list, count, from, to);
}

static const int KNIGHT_STEP[8] = {-6, -10, -15, -17, 6, 10, 15, 17};

static inline bool knight_step_ok(int s, int k) {
    const int f = file_of(s), t = s + KNIGHT_STEP[k];
    if (t < 0 || t > 63) return false;
    switch (k) {
    case 0: return f < 6;
    case 1: return f > 1;
    case 2: return f < 7;
    case 3: return f > 0;
    case 4: return f > 1;
    case 5: return f < 6;
    case 6: return f > 0;
    default: return f < 7;
    }
}

// The next square along a ray, or -1 at the edge of the board.
static inline int ray_step(int s, int offset) {
    const int t = s + offset;
    if (t < 0 || t > 63) return -1;
    switch (offset) {
    case -9:
    case 7: return file_of(t) == 7 ? -1 : t;
    case -7:
    case 9: return file_of(t) == 0 ? -1 : t;
    case -1:
    case 1: return row_of(t) == row_of(s) ? t : -1;
    default: return t;
    }
}

static const int BISHOP_RAYS[4] = {-9, -7, 9, 7};
static const int ROOK_RAYS[4] = {-1, 1, -8, 8};

static inline void slide_captures(Move *list, int &count, int s, const int *rays, int enemy) {
    for (int r = 0; r < 4; r++) {
        for (int t = ray_step(s, rays[r]); t >= 0; t = ray_step(t, rays[r])) {
            if (colour[t] == EMPTY) continue;
            if (colour[t] == enemy) push_capture(list, count, s, t);
            break;
        }
    }
}

int generate_captures(Move *list) {
    const int own = side, enemy = 1 - side;
    int men = own == WHITE ? white_pawns + white_knights + white_bishops + white_rooks + white_queens + 1
                           : black_pawns + black_knights + black_bishops + black_rooks + black_queens + 1;
    int count = 0;
    for (int s = 0; s < 64 && men > 0; s++) {
        if (colour[s] != own) continue;
        men--;
        const int f = file_of(s);
        switch (piece[s]) {
        case PAWN:
            if (own == WHITE) {
                const bool queening = row_of(s) == 1;
                if (queening && colour[s - 8] == EMPTY) push(list, count, s, s - 8, MOVE_PROMO_Q, QUEENING_SCORE);
                if (f > 0) pawn_capture(list, count, s, s - 9, enemy, queening);
                if (f < 7) pawn_capture(list, count, s, s - 7, enemy, queening);
            } else {
                const bool queening = row_of(s) == 6;
                if (queening && colour[s + 8] == EMPTY) push(list, count, s, s + 8, MOVE_PROMO_Q, QUEENING_SCORE);
                if (f > 0) pawn_capture(list, count, s, s + 7, enemy, queening);
                if (f < 7) pawn_capture(list, count, s, s + 9, enemy, queening);
            }
            break;
        case KNIGHT:
            for (int k = 0; k < 8; k++) {
                if (!knight_step_ok(s, k)) continue;
                const int t = s + KNIGHT_STEP[k];
                if (colour[t] == enemy) push_capture(list, count, s, t);
            }
            break;
        case BISHOP:
            slide_captures(list, count, s, BISHOP_RAYS, enemy);
            break;
        case ROOK:
            slide_captures(list, count, s, ROOK_RAYS, enemy);
            break;
        case QUEEN:
            slide_captures(list, count, s, BISHOP_RAYS, enemy);
            slide_captures(list, count, s, ROOK_RAYS, enemy);
            break;
        case KING: {
            const int steps[8][2] = {{-1, f > 0},         {1, f < 7},          {-8, s >= 8},
                                     {8, s <= 55},        {-9, f > 0 && s >= 8}, {-7, f < 7 && s >= 8},
                                     {7, f > 0 && s <= 55}, {9, f < 7 && s <= 55}};
            for (const auto &st : steps)
                if (st[1] && colour[s + st[0]] == enemy) push_capture(list, count, s, s + st[0]);
            break;
        }
        default:
            break;
        }
    }
    if (ep_square != -1) {
        const int ep = ep_square, f = file_of(ep);
        const int lower = own == WHITE ? ep + 7 : ep - 9;   // the capturer on the lower file
        const int higher = own == WHITE ? ep + 9 : ep - 7;
        if (f > 0 && lower >= 0 && lower < 64 && colour[lower] == own && piece[lower] == PAWN)
            push(list, count, lower, ep, MOVE_EP, EN_PASSANT_SCORE);
        if (f < 7 && higher >= 0 && higher < 64 && colour[higher] == own && piece[higher] == PAWN)
            push(list, count, higher, ep, MOVE_EP, EN_PASSANT_SCORE);
    }
    return count;
}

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
    for (int i = 0; i < count; i++) {
        pick_move(i, count, list);
        const Move m = list[i];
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
