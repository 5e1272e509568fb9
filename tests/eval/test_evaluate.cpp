// The evaluation driver: phases, lazy exits, drawn material, the cache, the
// special endgame rules, trading when ahead, colour symmetry.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "eval/cache.h"
#include "eval/pawns.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/eval.h"

namespace {

// Evaluates with the trace on; the trace shows each side's totals after each group.
struct Traced {
    EvalTrace trace;
    int score;
};

Traced traced_eval(int alpha = -MATE_SCORE, int beta = MATE_SCORE) {
    Traced t;
    ecache_forget_position();
    eval_trace = &t.trace;
    t.score = evaluate(alpha, beta);
    eval_trace = nullptr;
    return t;
}

const EvalTraceRow *row(const EvalTrace &t, const char *name) {
    for (int i = 0; i < t.row_count; i++)
        if (std::string(t.rows[i].name) == name) return &t.rows[i];
    return nullptr;
}

const EvalTraceRow &last_row(const EvalTrace &t) { return t.rows[t.row_count - 1]; }

void setup_with_root(const char *fen) {
    setup_or_fail(fen);
    snapshot_root_material();
}

TEST(EvalPhase, BoundariesByTotalMaterial) {
    struct Case {
        const char *fen;
        int total;
        int phase;
    } cases[] = {
        {"4k3/p7/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 4120, OPENING_PHASE},
        {"4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 4020, TRANSITION_PHASE},     // the opening's floor
        {"1r2k1r1/1b3pp1/8/8/8/8/1PP5/R1N1K2R w - -", 3035, TRANSITION_PHASE},   // one above the endgame's ceiling
        {"1r2k1r1/1n3pp1/8/8/8/8/1PP5/R1N1K2R w - -", 3030, ENDGAME_PHASE},
    };
    EXPECT_EQ(material_phase(OPENING_MATERIAL_FLOOR + 1), OPENING_PHASE);
    EXPECT_EQ(material_phase(OPENING_MATERIAL_FLOOR), TRANSITION_PHASE);
    EXPECT_EQ(material_phase(ENDGAME_MATERIAL_CEILING + 1), TRANSITION_PHASE);
    EXPECT_EQ(material_phase(ENDGAME_MATERIAL_CEILING), ENDGAME_PHASE);
    for (const Case &c : cases) {
        setup_with_root(c.fen);
        Traced t = traced_eval();
        EXPECT_EQ(total_material, c.total) << c.fen;
        EXPECT_EQ(t.trace.phase, c.phase) << c.fen;
        EXPECT_EQ(t.trace.exit, nullptr) << c.fen;
    }
}

TEST(EvalPhase, BlendIsAllMiddlegameAt4020AndAllEndgameAt3035) {
    setup_with_root("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    Traced t = traced_eval();
    const EvalTraceRow *before = row(t.trace, "imbalance (endgame)");
    const EvalTraceRow *blend = row(t.trace, "blend");
    ASSERT_TRUE(before && blend);
    EXPECT_EQ(blend->white, before->white);
    EXPECT_EQ(blend->black, before->black);
    EXPECT_NE(before->white, before->white_eg);   // the two totals do differ here

    setup_with_root("1r2k1r1/1b3pp1/8/8/8/8/1PP5/R1N1K2R w - -");
    t = traced_eval();
    before = row(t.trace, "imbalance (endgame)");
    blend = row(t.trace, "blend");
    ASSERT_TRUE(before && blend);
    EXPECT_EQ(blend->white, before->white_eg);
    EXPECT_EQ(blend->black, before->black_eg);
    EXPECT_NE(before->white, before->white_eg);
}

TEST(EvalPhase, BlendFormsTheSumFirstAndTruncatesOnce) {
    // some material in between: the blend is one division of the weighted sum
    setup_with_root("r3k2r/pp6/8/8/8/8/PP6/R2QK1NR w - -");
    Traced t = traced_eval();
    ASSERT_EQ(t.trace.phase, TRANSITION_PHASE);
    // the weights run from the opening's floor down to one above the endgame's ceiling
    const int to_opening = OPENING_MATERIAL_FLOOR - total_material;
    const int from_endgame = total_material - (ENDGAME_MATERIAL_CEILING + 1);
    const int range = to_opening + from_endgame;
    const EvalTraceRow *before = row(t.trace, "imbalance (endgame)");
    const EvalTraceRow *blend = row(t.trace, "blend");
    ASSERT_TRUE(before && blend);
    EXPECT_EQ(blend->white, (before->white_eg * to_opening + before->white * from_endgame) / range);
    EXPECT_EQ(blend->black, (before->black_eg * to_opening + before->black * from_endgame) / range);
}

TEST(EvalLazyExit, OpeningMarginIs199) {
    // White a queen up: a lead of 950 for White, -950 for Black
    setup_with_root("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    EXPECT_EQ(evaluate(-MATE_SCORE, 950 - 300), 950 - 300);
    EXPECT_EQ(cache_slot().key, 0u);   // nothing stored
    EXPECT_EQ(evaluate(-MATE_SCORE, 950 - 200), 950 - 200);
    int full = evaluate(-MATE_SCORE, 950 - 199);   // 751 is not above 751: full evaluation
    EXPECT_EQ(cache_slot().key, hash_key);
    EXPECT_EQ(full, cache_slot().score);

    setup_with_root("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - -");
    EXPECT_EQ(evaluate(-950 + 200, MATE_SCORE), -950 + 200);
    EXPECT_EQ(cache_slot().key, 0u);
    evaluate(-950 + 199, MATE_SCORE);
    EXPECT_EQ(cache_slot().key, hash_key);
}

TEST(EvalLazyExit, TransitionMarginIs499) {
    // White a queen up in the transition phase
    setup_with_root("r3k2r/pppp4/8/8/8/8/PPPP4/R2QK2R w - -");
    ASSERT_EQ(material_phase(white_piece_material + black_piece_material + white_pawn_material + black_pawn_material),
              TRANSITION_PHASE);
    int s = evaluate(-MATE_SCORE, 950 - 300);   // a lead of 300 over beta is not enough here
    EXPECT_EQ(cache_slot().key, hash_key);
    EXPECT_EQ(s, cache_slot().score);
    setup_with_root("r3k2r/pppp4/8/8/8/8/PPPP4/R2QK2R w - -");
    EXPECT_EQ(evaluate(-MATE_SCORE, 950 - 499), cache_slot().score);   // 451 is not above 451
    setup_with_root("r3k2r/pppp4/8/8/8/8/PPPP4/R2QK2R w - -");
    EXPECT_EQ(evaluate(-MATE_SCORE, 950 - 500), 950 - 500);
    EXPECT_EQ(cache_slot().key, 0u);
    EXPECT_EQ(evaluate(950 + 500, MATE_SCORE), 950 + 500);   // below alpha by more than the margin
    EXPECT_EQ(cache_slot().key, 0u);
}

TEST(EvalLazyExit, EndgameHasNone) {
    // a rook up in the endgame, with a window far below: still a full evaluation
    setup_with_root("4k3/pp6/8/8/8/8/PP6/R3K3 w - -");
    int s = evaluate(-MATE_SCORE, -1000);
    EXPECT_EQ(cache_slot().key, hash_key);
    EXPECT_EQ(s, cache_slot().score);
    EXPECT_GT(s, 400);
}

TEST(EvalDrawnMaterial, RulesInOrderAndNeverCached) {
    struct Case {
        const char *fen;
        bool drawn;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", true},          // bare kings
        {"4k3/8/8/8/8/8/8/3NK3 w - -", true},         // knight against king
        {"3nk3/8/8/8/8/8/8/2NNK3 b - -", true},       // two knights against one
        {"2nnk3/8/8/8/8/8/8/2NNK3 w - -", true},      // two knights each
        {"1nnnk3/8/8/8/8/8/8/4K3 w - -", false},      // three knights
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - -", true},      // bishop against bishop
        {"2b1k3/8/8/8/8/8/8/2BBK3 w - -", true},      // two bishops against one
        {"4k3/8/8/8/8/8/8/2BBK3 w - -", false},       // two bishops against a bare king
        {"3nk3/8/8/8/8/8/8/2B1K3 w - -", false},      // bishop against knight: a knight is present
        {"r3k3/8/8/8/8/8/8/R3K3 w - -", true},        // rook against rook
        {"r3k3/8/8/8/8/8/8/R2NK3 w - -", true},       // rook and knight against rook
        {"r1b1k3/8/8/8/8/8/8/R2NK3 b - -", true},     // rook and minor each
        {"r3k3/8/8/8/8/8/8/RB1NK3 w - -", false},     // rook and two minors against rook
        {"2nbk3/8/8/8/8/8/8/R3K3 w - -", true},       // rook against two minors
        {"r3k3/8/8/8/8/8/8/2NBK3 w - -", true},       // two minors against rook
        {"3bk3/8/8/8/8/8/8/R3K3 w - -", false},       // rook against one minor
        {"r3k3/8/8/8/8/8/8/R3K2R w - -", false},      // two rooks against one
        {"r3k3/8/8/8/8/8/8/3NK3 w - -", false},       // rook against one minor
        {"4k3/8/8/8/8/8/8/R3K3 w - -", false},        // rook against nothing
        {"4k3/p7/8/8/8/8/8/4K3 w - -", false},        // a pawn
        {"4k3/8/8/8/8/8/8/3QK3 w - -", false},        // a queen
    };
    for (const Case &c : cases) {
        setup_with_root(c.fen);
        int s = evaluate(-MATE_SCORE, MATE_SCORE);
        if (c.drawn) {
            EXPECT_EQ(s, 0) << c.fen;
            EXPECT_EQ(cache_slot().key, 0u) << c.fen;
        } else {
            EXPECT_EQ(cache_slot().key, hash_key) << c.fen;
        }
    }
}

TEST(EvalCache, SecondCallIsAnsweredFromTheCache) {
    setup_with_root("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -");
    int first = evaluate(-MATE_SCORE, MATE_SCORE);
    EXPECT_EQ(cache_slot().key, hash_key);
    EXPECT_EQ(cache_slot().score, first);
    EXPECT_EQ(evaluate(-MATE_SCORE, MATE_SCORE), first);
    // a planted score proves the second call does read the slot
    cache_slot().score = 12345;
    EXPECT_EQ(evaluate(-MATE_SCORE, MATE_SCORE), 12345);
    // but lazy exits and drawn material come before the probe
    setup_with_root("4k3/8/8/8/8/8/8/4K3 w - -");
    cache_slot() = {hash_key, 777};
    EXPECT_EQ(evaluate(-MATE_SCORE, MATE_SCORE), 0);
}

TEST(EvalCache, SameScoreWithCacheOnAndOffAndPositionUntouched) {
    std::vector<std::string> fens = fen_lines("tests/data/perft/standard.epd");
    std::vector<std::string> openings = fen_lines("tests/data/openings.fen");
    for (size_t i = 0; i < openings.size(); i += 10) fens.push_back(openings[i]);
    std::mt19937 rng(7);
    for (int i = 0; i < 300; i++) fens.push_back(random_position_fen(rng));
    ASSERT_GT(fens.size(), 400u);
    for (const std::string &fen : fens) {
        setup_with_root(fen.c_str());
        const PositionState before = position_state();
        const int off = evaluate_uncached();
        ASSERT_TRUE(same_state(before, position_state())) << fen;
        setup_with_root(fen.c_str());   // empty cache
        const int miss = evaluate(-MATE_SCORE, MATE_SCORE);
        const int hit = evaluate(-MATE_SCORE, MATE_SCORE);
        EXPECT_EQ(off, miss) << fen;
        EXPECT_EQ(off, hit) << fen;
        EXPECT_EQ(off, evaluate_uncached()) << fen;
        ASSERT_TRUE(same_state(before, position_state())) << fen;
    }
}

TEST(EvalEndgameRules, LoneBishops) {
    struct Case {
        const char *fen;
        int divisor;   // 0: no special return
    } cases[] = {
        {"2b1k3/5p2/8/8/8/8/3P4/2B1K3 w - -", 16},      // opposite colours
        {"2b1k3/5p2/8/8/8/8/3P4/2B1K3 b - -", 16},
        {"2b1k3/1p3p2/8/8/8/8/3P4/2B1K3 w - -", 16},    // opposite colours, pawn counts apart: still scaled
        {"4kb2/5p2/8/8/8/8/3P4/2B1K3 w - -", 8},        // one colour, one pawn each
        {"4kb2/5p2/8/8/8/8/3PP3/2B1K3 b - -", 8},       // one colour, pawn counts one apart
        {"4kb2/5p2/8/8/8/8/2PPP3/2B1K3 w - -", 0},      // one colour, pawn counts two apart
        {"4kb2/5p2/8/8/8/8/3P4/2B1KN2 w - -", 0},       // a knight as well
    };
    for (const Case &c : cases) {
        setup_with_root(c.fen);
        Traced t = traced_eval();
        if (c.divisor == 0) {
            EXPECT_EQ(t.trace.exit, nullptr) << c.fen;
            continue;
        }
        ASSERT_NE(t.trace.exit, nullptr) << c.fen;
        const EvalTraceRow &kings = last_row(t.trace);
        EXPECT_STREQ(kings.name, "kings");
        const int s = side == WHITE ? kings.white - kings.black : kings.black - kings.white;
        EXPECT_EQ(t.score, s * (white_pawns + black_pawns) / c.divisor) << c.fen;   // and no tempo
        EXPECT_NE(cache_slot().key, hash_key) << c.fen;                             // not stored
    }
}

TEST(EvalEndgameRules, LoneBishopScalingTruncatesTowardZero) {
    // Black to move and worse off: the product is negative and must round toward zero
    setup_with_root("2b1k3/8/8/8/8/8/PPP5/2B1K3 b - -");
    Traced t = traced_eval();
    const EvalTraceRow &kings = last_row(t.trace);
    const int s = kings.black - kings.white;
    ASSERT_LT(s, 0);
    EXPECT_EQ(t.score, s * 3 / 16);
    EXPECT_EQ(t.score, -((-s * 3) / 16));
}

TEST(EvalEndgameRules, RookEndings) {
    struct Case {
        const char *fen;
        int rule;   // 1: both totals divided by 4; 2: returns 0; 0: nothing special
    } cases[] = {
        {"r3k3/8/2n5/8/8/8/4P3/R3K3 w - -", 1},     // R+P against R+N
        {"r3k3/8/2n5/8/8/8/4P3/R2BK3 w - -", 1},    // R+B+P against R+N
        {"r3k3/4p3/8/8/8/8/4P3/R3K3 w - -", 1},     // R+P against R+P
        {"r3k3/4p3/8/8/8/8/8/R2NK3 b - -", 1},      // R+N against R+P
        {"r3k3/8/2b5/8/8/8/3PP3/R3K3 w - -", 2},    // R+2P against R+B
        {"r3k3/8/2b5/8/8/8/2PPP3/R3K3 b - -", 2},   // R+3P against R+B
        {"r3k3/3pp3/8/8/8/8/8/R2NK3 w - -", 2},     // R+N against R+2P
        {"r3k3/8/2b5/8/8/8/1PPPP3/R3K3 w - -", 0},  // four pawns
        {"r3k3/8/8/8/8/8/3PP3/R3K3 w - -", 0},      // no minor piece for Black
        {"r3k3/7r/8/8/8/8/4P3/R3K3 w - -", 0},      // two rooks
    };
    for (const Case &c : cases) {
        setup_with_root(c.fen);
        Traced t = traced_eval();
        ASSERT_EQ(t.trace.phase, ENDGAME_PHASE) << c.fen;
        const EvalTraceRow *divided = row(t.trace, "rook ending");
        if (c.rule == 1) {
            ASSERT_NE(divided, nullptr) << c.fen;
            const EvalTraceRow *before = row(t.trace, "imbalance");
            EXPECT_EQ(divided->white, before->white / 4) << c.fen;
            EXPECT_EQ(divided->black, before->black / 4) << c.fen;
            EXPECT_EQ(cache_slot().key, hash_key) << c.fen;
        } else if (c.rule == 2) {
            EXPECT_EQ(t.score, 0) << c.fen;
            EXPECT_NE(t.trace.exit, nullptr) << c.fen;
            EXPECT_NE(cache_slot().key, hash_key) << c.fen;
        } else {
            EXPECT_EQ(divided, nullptr) << c.fen;
            EXPECT_EQ(t.trace.exit, nullptr) << c.fen;
        }
    }
}

TEST(EvalTrading, AgainstTheRootSnapshot) {
    // White is a knight up; compared with a root where Black still had it
    setup_with_root("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    const int base = evaluate_uncached();
    root_black_piece_material = black_piece_material + 315;
    EXPECT_EQ(evaluate_uncached(), base + 3);
    root_black_piece_material = black_piece_material + 950 + 320;
    EXPECT_EQ(evaluate_uncached(), base + 12);   // 1270 / 100 truncates
    root_white_pawn_material = white_pawn_material + 100;   // and White has given up a pawn
    EXPECT_EQ(evaluate_uncached(), base + 12 - 5);

    // the side behind in pieces gets nothing for trades
    setup_with_root("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    root_white_piece_material = white_piece_material + 500;
    EXPECT_EQ(evaluate_uncached(), base);

    // equal piece material: nothing at all
    setup_with_root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - -");
    const int equal = evaluate_uncached();
    root_white_piece_material += 500;
    root_black_piece_material += 500;
    root_black_pawn_material += 300;
    EXPECT_EQ(evaluate_uncached(), equal);
}

TEST(EvalTempo, StartPositionIsTheTempoForEitherSide) {
    setup_with_root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(evaluate_uncached(), TEMPO);
    setup_with_root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(evaluate_uncached(), TEMPO);
}

// The score of a position equals the score of its colour-flipped mirror.
void expect_mirror_symmetric(const std::string &fen, int root_deltas[4]) {
    setup_or_fail(fen.c_str());
    snapshot_root_material();
    root_white_piece_material += root_deltas[0];
    root_black_piece_material += root_deltas[1];
    root_white_pawn_material += root_deltas[2];
    root_black_pawn_material += root_deltas[3];
    const int score = evaluate_uncached();
    const std::string mirror = mirrored_fen();
    setup_or_fail(mirror.c_str());
    snapshot_root_material();
    root_white_piece_material += root_deltas[1];
    root_black_piece_material += root_deltas[0];
    root_white_pawn_material += root_deltas[3];
    root_black_pawn_material += root_deltas[2];
    EXPECT_EQ(evaluate_uncached(), score) << fen << "  mirrored: " << mirror;
}

// The same with a given root snapshot (White's and Black's values swap for the mirror).
void expect_mirror_symmetric_with_root(const std::string &fen, const int root[4], int root_deltas[4]) {
    setup_or_fail(fen.c_str());
    root_white_piece_material = root[0] + root_deltas[0];
    root_black_piece_material = root[1] + root_deltas[1];
    root_white_pawn_material = root[2] + root_deltas[2];
    root_black_pawn_material = root[3] + root_deltas[3];
    const int score = evaluate_uncached();
    const std::string mirror = mirrored_fen();
    setup_or_fail(mirror.c_str());
    root_white_piece_material = root[1] + root_deltas[1];
    root_black_piece_material = root[0] + root_deltas[0];
    root_white_pawn_material = root[3] + root_deltas[3];
    root_black_pawn_material = root[2] + root_deltas[2];
    EXPECT_EQ(evaluate_uncached(), score) << fen << "  mirrored: " << mirror;
}

TEST(EvalSymmetry, DataFilePositions) {
    std::vector<std::string> fens = fen_lines("tests/data/openings.fen");
    for (const char *file : {"tests/data/perft/standard.epd", "tests/data/perft/chess960-xfen.epd"})
        for (const std::string &f : fen_lines(file)) fens.push_back(f);
    ASSERT_GT(fens.size(), 2000u);
    int none[4] = {0, 0, 0, 0};
    int traded[4] = {315, 950, 100, 0};
    for (const std::string &fen : fens) {
        if (fen.find('/') == std::string::npos) continue;
        expect_mirror_symmetric(fen, none);
        expect_mirror_symmetric(fen, traded);
    }
}

TEST(EvalSymmetry, RandomPlacementsInEveryPhase) {
#ifdef KESTRUN_SANITIZED
    const int count = 3000;
#else
    const int count = 40000;
#endif
    std::mt19937 rng(2026);
    int phases[3] = {0, 0, 0};
    for (int i = 0; i < count; i++) {
        const std::string fen = random_position_fen(rng);
        int deltas[4] = {int(rng() % 3) * 315, int(rng() % 3) * 500, int(rng() % 2) * 100, int(rng() % 2) * 200};
        expect_mirror_symmetric(fen, deltas);
        phases[material_phase(total_material)]++;
        if (HasFailure()) break;
    }
    // the generated set reaches every phase
    EXPECT_GT(phases[OPENING_PHASE], count / 20);
    EXPECT_GT(phases[TRANSITION_PHASE], count / 20);
    EXPECT_GT(phases[ENDGAME_PHASE], count / 20);
}

// Random games from the start position (no castling rights), captures preferred
// so that every phase comes up: each position seen in play is evaluated with the
// root at the start of the game, then set up afresh and mirrored.
TEST(EvalSymmetry, RandomGames) {
#ifdef KESTRUN_SANITIZED
    const int games = 25;
#else
    const int games = 150;
#endif
    const int max_plies = 240;
    std::mt19937 rng(4711);
    int phases[3] = {0, 0, 0};
    long checked = 0;
    for (int g = 0; g < games && !HasFailure(); g++) {
        setup_or_fail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
        snapshot_root_material();
        const int root[4] = {root_white_piece_material, root_black_piece_material, root_white_pawn_material,
                             root_black_pawn_material};
        struct Seen {
            std::string fen;
            int score;
        };
        std::vector<Seen> seen;
        for (int p = 0; p < max_plies; p++) {
            Move list[MAX_MOVES];
            const int n = generate_moves(list);
            std::vector<Move> legal, captures;
            for (int i = 0; i < n; i++) {
                if (!try_move(list[i])) continue;
                legal.push_back(list[i]);
                if (piece[list[i].to] != EMPTY) captures.push_back(list[i]);
            }
            if (legal.empty()) break;
            const PositionState before = position_state();
            const int score = evaluate_uncached();
            ASSERT_TRUE(same_state(before, position_state()));
            char fen[128];
            position_to_fen(fen, sizeof fen);
            seen.push_back({fen, score});
            const std::vector<Move> &pool = !captures.empty() && rng() % 2 ? captures : legal;
            ASSERT_EQ(make_move(pool[rng() % pool.size()]), 1);
        }
        for (const Seen &s : seen) {
            setup_or_fail(s.fen.c_str());
            root_white_piece_material = root[0];
            root_black_piece_material = root[1];
            root_white_pawn_material = root[2];
            root_black_pawn_material = root[3];
            phases[material_phase(white_piece_material + black_piece_material + white_pawn_material +
                                  black_pawn_material)]++;
            // the same score in play and from a fresh setup
            EXPECT_EQ(evaluate_uncached(), s.score) << s.fen;
            int no_deltas[4] = {0, 0, 0, 0};
            expect_mirror_symmetric_with_root(s.fen, root, no_deltas);
            checked++;
        }
    }
    EXPECT_GT(checked, games * 50L);
    EXPECT_GT(phases[OPENING_PHASE], 0);
    EXPECT_GT(phases[TRANSITION_PHASE], checked / 50);
    EXPECT_GT(phases[ENDGAME_PHASE], checked / 20);
}

// The pawn table answers with what the pawns alone decide; every score must
// be the one worked out square by square (the traced evaluation does that),
// whether the entry was just filled or found from an earlier position with
// the same pawns. Random games keep the pawns still over many moves, pass
// through every phase and promote, take en passant and capture pawns.
TEST(EvalPawnTable, SameScoresAsSquareBySquare) {
    engine_init();
    ASSERT_NE(pawn_table, nullptr);
    std::mt19937 rng(2024);
    int hits = 0, positions = 0, phases[3] = {0, 0, 0};
    for (int g = 0; g < 40 && !HasFailure(); g++) {
        setup_with_root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
        ecache_clear();
        uint64_t last_pawns = 0;
        for (int p = 0; p < 200; p++) {
            Move list[MAX_MOVES];
            const int n = generate_moves(list);
            std::vector<Move> legal;
            for (int i = 0; i < n; i++) {
                if (!try_move(list[i])) continue;
                legal.push_back(list[i]);
            }
            if (legal.empty()) break;
            ASSERT_EQ(pawn_key, compute_pawn_key());
            if (pawn_key == last_pawns) hits++;
            last_pawns = pawn_key;
            const int from_table = evaluate_uncached();
            const int by_square = traced_eval().score;
            ecache_clear();
            const int filled = evaluate_uncached();
            ASSERT_EQ(from_table, by_square) << p;
            ASSERT_EQ(filled, by_square) << p;
            phases[material_phase(white_piece_material + black_piece_material + white_pawn_material +
                                  black_pawn_material)]++;
            positions++;
            ASSERT_EQ(make_move(legal[rng() % legal.size()]), 1);
        }
    }
    EXPECT_GT(hits, positions / 4);
    for (int phase : phases) EXPECT_GT(phase, positions / 50);
}

TEST(EvalTool, PrintsGroupsAndEndsWithTheScore) {
    const char *fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    setup_with_root(fen);
    const int expected = evaluate_uncached();
    std::string dir = make_temp_dir();
    RunResult r = run_program(KESTRUN_TOOL, std::string("eval ") + fen, "", dir);
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> lines = split_lines(r.output);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "phase opening");
    EXPECT_EQ(lines[1], "total_material 8040");
    EXPECT_EQ(lines.back(), "score " + std::to_string(expected));
    for (const char *group : {"material", "pawns", "knights", "bishops", "rooks", "queens", "kings", "king attack",
                              "imbalance", "trading when ahead"}) {
        bool found = false;
        for (const std::string &l : lines)
            if (l.compare(0, strlen(group), group) == 0 && l.size() > strlen(group) && l[strlen(group)] == ' ') found = true;
        EXPECT_TRUE(found) << group;
    }

    // an ending stopped by a rule says so
    r = run_program(KESTRUN_TOOL, "eval 4k3/8/8/8/8/8/8/3NK3 w - -", "", dir);
    ASSERT_EQ(r.status, 0);
    lines = split_lines(r.output);
    EXPECT_EQ(lines.back(), "score 0");
    EXPECT_NE(r.output.find("drawn material"), std::string::npos);

    // a transition position shows both totals per side
    r = run_program(KESTRUN_TOOL, "eval r3k2r/pppp4/8/8/8/8/PPPP4/R2QK2R b - -", "", dir);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("white mg"), std::string::npos);
    EXPECT_NE(r.output.find("phase transition"), std::string::npos);

    r = run_program(KESTRUN_TOOL, "eval 8/8/8/8/8/8/8/8 w - -", "", dir);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.output.find("score"), std::string::npos);

    // the speed measurement counts only positions that get the full pass
    write_file(dir + "/positions.fen", std::string("# comment\n") + fen + "\n4k3/8/8/8/8/8/8/4K3 w - -\nnonsense\n");
    r = run_program(KESTRUN_TOOL, "eval --bench " + dir + "/positions.fen 10", "", dir);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("positions 1\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("evaluations 10\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("score checksum " + std::to_string(expected) + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("evaluations per second "), std::string::npos) << r.output;
    r = run_program(KESTRUN_TOOL, "eval --bench " + dir + "/positions.fen 0", "", dir);
    EXPECT_NE(r.status, 0);
    r = run_program(KESTRUN_TOOL, "eval --bench " + dir + "/missing.fen", "", dir);
    EXPECT_NE(r.status, 0);
}

}  // namespace
