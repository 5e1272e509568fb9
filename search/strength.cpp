#include "search/strength.h"

#include <cmath>
#include <ctime>

#include "board/base/clock.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "search/ordering.h"
#include "search/report.h"
#include "search/root_pass.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/tt.h"

int limit_strength;
int strength_elo = ELO_MIN;
int skill_level = SKILL_MAX;
int strength_seed;

int elo_of_skill(int level) {
    if (level < 0) level = 0;
    if (level > SKILL_MAX) level = SKILL_MAX;
    return ELO_MIN + level * (ELO_MAX - ELO_MIN) / SKILL_MAX;
}

int playing_elo() {
    int elo = 0;
    if (limit_strength) elo = strength_elo < ELO_MIN ? ELO_MIN : strength_elo;
    else if (skill_level < SKILL_MAX) elo = elo_of_skill(skill_level);
    // the top of the scale is the full engine, as measured
    return elo >= ELO_MAX ? 0 : elo;
}

// Measured levels; the ones between are interpolated: the depth and the
// spread linearly, the nodes on a logarithmic scale.
struct LevelAnchor {
    int elo;
    int depth;
    int64_t nodes;
    int spread;
};
static const LevelAnchor ANCHORS[] = {
    {1350, 4, 100000, 38},
    {1500, 5, 157000, 36},
    {1600, 6, 300000, 30},
    {1800, 8, 600000, 20},
    {1950, 9, 2000000, 13},
    {2000, MAX_ITERATION, 10000000, 4},
};
constexpr int ANCHOR_COUNT = int(sizeof ANCHORS / sizeof ANCHORS[0]);

StrengthLevel level_for_elo(int elo) {
    if (elo <= ANCHORS[0].elo) return {ANCHORS[0].depth, ANCHORS[0].nodes, ANCHORS[0].spread};
    for (int i = 1; i < ANCHOR_COUNT; i++) {
        const LevelAnchor &lo = ANCHORS[i - 1], &hi = ANCHORS[i];
        if (elo > hi.elo) continue;
        const double f = double(elo - lo.elo) / double(hi.elo - lo.elo);
        const int depth = int(std::lround(lo.depth + f * (hi.depth - lo.depth)));
        const int64_t nodes = int64_t(std::llround(std::exp(std::log(double(lo.nodes)) +
                                                            f * (std::log(double(hi.nodes)) - std::log(double(lo.nodes))))));
        const int spread = int(std::lround(lo.spread + f * (hi.spread - lo.spread)));
        return {depth, nodes, spread};
    }
    const LevelAnchor &top = ANCHORS[ANCHOR_COUNT - 1];
    return {top.depth, top.nodes, top.spread};
}

// A move this many spreads below the best has a weight under 1 in 50: it is
// never played, and the search need not score it exactly.
constexpr int SPREADS_CONSIDERED = 4;

int choose_scored_move(const int *scores, int count, int spread, uint64_t r) {
    int best = 0;
    for (int i = 1; i < count; i++)
        if (scores[i] > scores[best]) best = i;
    // A mate in hand is never let go, and a level with no spread plays its best.
    if (scores[best] >= MATE_BOUND || spread <= 0) return best;
    double weight[MAX_MOVES], total = 0;
    for (int i = 0; i < count; i++) {
        const int loss = scores[best] - scores[i];
        weight[i] = loss > SPREADS_CONSIDERED * spread ? 0 : std::exp(-double(loss) / spread);
        total += weight[i];
    }
    // 53 bits of r as a fraction of the whole weight
    double x = double(r >> 11) / 9007199254740992.0 * total;
    for (int i = 0; i < count; i++) {
        if (weight[i] <= 0) continue;
        if (x < weight[i]) return i;
        x -= weight[i];
    }
    return best;
}

static uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The random number of one decision: the same seed in the same position of
// the same game length gives the same number, so a fixed seed repeats its
// choices, and seed 0 takes one from the clock, once per run.
static uint64_t decision_random() {
    static uint64_t run_seed = 0;
    uint64_t seed = uint64_t(strength_seed);
    if (seed == 0) {
        if (run_seed == 0) run_seed = mix(uint64_t(std::time(nullptr)) ^ uint64_t(read_clock_ms())) | 1;
        seed = run_seed;
    }
    return mix(mix(seed) ^ hash_key ^ (uint64_t(history_count) << 48));
}

struct RootMove {
    Move move;
    int score;    // of the last pass that searched it; -MATE_SCORE for one found no better than the floor
    Move reply;   // the answer that pass's search of it expects, or no_move
};

// The reply the search of a root move just made expects: the first move of
// the child's variation, when the move scored inside the window (a move that
// failed low has no variation of its own).
static Move reply_found(int score, int floor) {
    if (score <= floor || pv_length[1] <= 1) return no_move;
    return pv[1][1];
}

Move search_at_strength(int elo) {
    const StrengthLevel level = level_for_elo(elo);
    RootMove moves[MAX_MOVES];
    int count = 0;
    {
        Move list[MAX_MOVES];
        const int generated = generate_moves(list);
        boost_moves(generated, list, no_move);
        for (int i = 0; i < generated; i++) {
            pick_move(i, generated, list);
            if (!try_move(list[i])) continue;
            moves[count++] = {list[i], -MATE_SCORE, no_move};
        }
    }
    // The clock is watched from the first pass on: a weak level never thinks
    // longer than the full engine would, and usually far less.
    time_checks_on = 1;
    follow_pv = 0;
    watch_clock_closely();
    const bool in_check = king_in_check();
    const int last_iteration = level.depth < max_depth ? level.depth : max_depth;

    int scores[MAX_MOVES];
    int scored = 0;   // moves of the last complete pass, in the order of `moves`
    Move best_line_move = moves[0].move;
    int completed = 1;   // the last pass that scored the moves
    for (int iteration = 1; iteration <= (last_iteration < 1 ? 1 : last_iteration); iteration++) {
        if (iteration > 1 && (node_count >= level.nodes || elapsed_ms() > half_budget)) break;
        const int depth = start_root_pass(iteration);
        int best = -MATE_SCORE;
        RootMove pass[MAX_MOVES];
        int done = 0;
        bool complete = true;
        for (int i = 0; i < count; i++) {
            // below this a move is not worth an exact score
            int floor = best - SPREADS_CONSIDERED * level.spread - 1;
            if (floor < -MATE_SCORE) floor = -MATE_SCORE;
            const Move m = moves[i].move;
            make_move(m);
            // every move is searched as a first one: with the whole window above the floor
            int s = search_made_root_move(m, floor, MATE_SCORE, depth, in_check, 1);
            if (stop_request || (iteration > 1 && node_count >= 2 * level.nodes)) {
                complete = false;
                break;
            }
            const Move reply = reply_found(s, floor);
            if (s <= floor) s = -MATE_SCORE;
            pass[done++] = {m, s, reply};
            if (s > best) {
                best = s;
                update_pv(m);
            }
        }
        if (!complete && iteration > 1) break;
        for (int i = 0; i < done; i++) moves[i] = pass[i];
        scored = done;
        sort_by_score(moves, scored);
        best_line_move = moves[0].move;
        completed = iteration;
        iteration_score[iteration] = best;
        if (pv_length[0] >= 1) {
            line_from_row_zero(root_lines[0], iteration, best, HASH_EXACT);
            root_line_count = 1;
            search_report->line_found(1, root_lines[0]);
        }
        if (!complete || stop_request) break;
    }
    while (ply > 0) unmake_move();
    if (scored == 0) return best_line_move;

    // Moves that did not reach the floor have no score to weigh: only those
    // that did are candidates (the best always does, and they come first).
    int candidates = 0;
    while (candidates < scored && moves[candidates].score > -MATE_SCORE) {
        scores[candidates] = moves[candidates].score;
        candidates++;
    }
    if (candidates == 0) return best_line_move;
    const RootMove chosen = moves[choose_scored_move(scores, candidates, level.spread, decision_random())];
    RootLine &line = root_lines[0];
    if (root_line_count == 0 || !same_move(chosen.move, line.pv[0])) {
        // Another move than the best line's: its line is that move and the
        // reply its own search expects, if it found one. Nothing of the best
        // line may stay behind it, or the drivers would name that line's
        // reply as the expected one (the ponder move, the hint).
        line.depth = completed;
        line.bound = HASH_EXACT;
        line.score = chosen.score;
        line.pv[0] = chosen.move;
        line.length = 1;
        if (!is_no_move(chosen.reply)) line.pv[line.length++] = chosen.reply;
        line.pv[line.length] = no_move;
        root_line_count = 1;
        // the last line shown begins with the move played, as GUIs and match runners expect
        search_report->line_found(1, line);
    }
    // row 0, where the hint and the expected reply are read, holds the line played
    row_zero_from_line(line);
    return chosen.move;
}
