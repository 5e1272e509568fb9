#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "search/ordering.h"
#include "frontend/xboard_report.h"
#include "search/root.h"
#include "search/strength.h"
#include "search/limits.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"

namespace {

// Every test starts and ends at full strength with no seed.
class Strength : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_init();
        reset();
    }
    void TearDown() override { reset(); }
    static void reset() {
        limit_strength = 0;
        strength_elo = ELO_MIN;
        skill_level = SKILL_MAX;
        strength_seed = 0;
        search_report = &XBOARD_REPORT;
    }
};

std::string square_name(int sq) { return std::string(1, char('a' + (sq & 7))) + char('8' - (sq >> 3)); }
std::string move_name(const Move &m) { return square_name(m.from) + square_name(m.to); }

// The engine's move in the position from a fresh game, with no clock: only
// the level's own limits end the search, so the same seed must give the
// same move.
Move think(const char *fen) {
    setup_or_fail(fen);
    SearchLimits limits;
    limits.mode = THINK;
    return root_search(limits);
}

TEST_F(Strength, TheRatingInForce) {
    struct Case {
        int limit, elo, skill, expected;
    } cases[] = {
        {0, 1800, SKILL_MAX, 0},                       // full strength by default
        {1, 1800, SKILL_MAX, 1800},
        {1, ELO_MIN, SKILL_MAX, ELO_MIN},
        {1, ELO_MAX - 1, SKILL_MAX, ELO_MAX - 1},
        {1, ELO_MAX, SKILL_MAX, 0},                    // the top of the scale is full strength
        {1, 1600, 3, 1600},                            // UCI_Elo wins over Skill Level
        {1, ELO_MAX, 3, 0},
        {0, 1600, 0, ELO_MIN},                         // Skill Level alone weakens
        {0, 1600, SKILL_MAX - 1, elo_of_skill(SKILL_MAX - 1)},
    };
    for (const Case &c : cases) {
        limit_strength = c.limit;
        strength_elo = c.elo;
        skill_level = c.skill;
        EXPECT_EQ(playing_elo(), c.expected) << c.limit << " " << c.elo << " " << c.skill;
    }
    // the skill levels climb the scale below full strength
    for (int level = 1; level <= SKILL_MAX; level++) EXPECT_GT(elo_of_skill(level), elo_of_skill(level - 1));
    EXPECT_EQ(elo_of_skill(0), ELO_MIN);
    EXPECT_EQ(elo_of_skill(SKILL_MAX), ELO_MAX);
}

TEST_F(Strength, HigherLevelsSearchMoreAndStrayLess) {
    StrengthLevel last = level_for_elo(ELO_MIN);
    EXPECT_GE(last.depth, 1);
    for (int elo = ELO_MIN + 10; elo <= ELO_MAX; elo += 10) {
        const StrengthLevel l = level_for_elo(elo);
        EXPECT_GE(l.depth, last.depth) << elo;
        EXPECT_GE(l.nodes, last.nodes) << elo;
        EXPECT_LE(l.spread, last.spread) << elo;
        EXPECT_GT(l.spread, 0) << elo;
        last = l;
    }
}

TEST_F(Strength, TheChoiceFavoursTheBetterMoves) {
    const int scores[] = {-40, 10, 0, -3000, 5};
    int picks[5] = {};
    for (uint64_t r = 0; r < 1000; r++) picks[choose_scored_move(scores, 5, 50, r * 0x9e3779b97f4a7c15ULL)]++;
    EXPECT_EQ(picks[3], 0);                // a lost piece is never played
    EXPECT_GT(picks[1], picks[4]);         // the best most often, then the next best
    EXPECT_GT(picks[4], picks[2]);
    EXPECT_GT(picks[2], picks[0]);
    EXPECT_GT(picks[0], 0);                // but the worse ones now and then

    const int mate[] = {300, MATE_SCORE - 3, 280};
    const int far[] = {0, -500, 120};
    for (uint64_t r : {uint64_t(0), uint64_t(1) << 63, ~uint64_t(0)}) {
        EXPECT_EQ(choose_scored_move(mate, 3, 200, r), 1);   // a mate in hand is played
        EXPECT_EQ(choose_scored_move(far, 3, 0, r), 2);      // no spread: the best
        EXPECT_EQ(choose_scored_move(far, 1, 100, r), 0);    // one move
    }
}

// Positions for the limited search: the start, a middlegame, a side in check,
// a single legal move, and an ending.
const char *const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1RwKQ-",
    "4k3/8/8/8/1b6/8/8/4K2Rw--",
    "7k/8/8/8/8/8/5PP1/6Kqw--",
    "8/5k2/3p4/3P1p2/5P2/4K3/8/8w--",
};

TEST_F(Strength, ALimitedSearchAtAFixedSeedRepeatsItsLegalMove) {
    strength_seed = 12345;
    limit_strength = 1;
    for (int elo : {ELO_MIN, 1550, 1700}) {
        strength_elo = elo;
        for (const char *fen : POSITIONS) {
            const Move first = think(fen);
            ASSERT_TRUE(is_legal_now(first)) << elo << " " << fen;
            const Move again = think(fen);
            EXPECT_EQ(move_name(again), move_name(first)) << elo << " " << fen;
            EXPECT_EQ(again.type, first.type);
        }
    }
}

TEST_F(Strength, TheWeakestLevelVariesWithTheSeedYetStaysSane) {
    limit_strength = 1;
    strength_elo = ELO_MIN;
    std::set<std::string> openings;
    for (int seed = 1; seed <= 12; seed++) {
        strength_seed = seed;
        openings.insert(move_name(think(POSITIONS[1])));
        // a free queen is taken and a mate in one is played, whatever the seed
        EXPECT_EQ(move_name(think("4k3/8/8/3q4/8/8/3R4/4K3w--")), "d2d5") << seed;
        EXPECT_EQ(move_name(think("6k1/5ppp/8/8/8/8/5PPP/R5K1w--")), "a1a8") << seed;
    }
    EXPECT_GT(openings.size(), 1u);
}

// The first move of the last line a search reports.
Move last_reported;
void record_line(int, const RootLine &line) { last_reported = line.pv[0]; }
void ignore_start(int) {}
void ignore_book_move(const Move &) {}
void ignore_root_move(int, const Move &, int) {}
const SearchReport RECORDING_REPORT = {ignore_start, ignore_book_move, record_line, ignore_root_move};

// A level may play another move than its best line's: the last line it
// shows then is the move played, so that the line and the move agree.
TEST_F(Strength, TheLastLineShownBeginsWithTheMovePlayed) {
    search_report = &RECORDING_REPORT;
    limit_strength = 1;
    strength_elo = ELO_MIN;
    for (int seed = 1; seed <= 12; seed++) {
        strength_seed = seed;
        last_reported = no_move;
        const Move played = think(POSITIONS[1]);
        EXPECT_EQ(move_name(last_reported), move_name(played)) << seed;
    }
}

TEST_F(Strength, AnAnalysisIsAlwaysAtFullStrength) {
    // the weakest level would never reach the depth asked for
    limit_strength = 1;
    setup_or_fail(POSITIONS[1]);
    SearchLimits limits;
    limits.mode = ANALYZE;
    limits.depth = 5;
    root_search(limits);
    EXPECT_EQ(iteration_depth, 5);
}

// The reply a weakened level expects (the UCI ponder move, the xboard hint:
// both read row 0 of the variation after its move) comes from the search of
// the move it plays, or there is none. A move other than the best line's
// first used to carry that line's reply: in the exchange Ruy Lopez the
// recapture d7c6 after Bc4, a move no search of Bc4 expects (nor can play).
TEST_F(Strength, TheExpectedReplyIsOneToTheMovePlayed) {
    const char *const fens[] = {
        "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2Rw KQkq-",
        "8/5pk1/6p1/8/3R4/6P1/5PK1/2r5w--",
    };
    skill_level = 0;
    int other_moves = 0;   // decisions for a move that is not the best line's
    for (const char *fen : fens) {
        for (int seed = 1; seed <= 10; seed++) {
            strength_seed = seed;
            testing::internal::CaptureStdout();
            const Move played = think(fen);
            // "depth score time nodes moves...": the best line is the first of
            // the deepest pass, and a move played from elsewhere has a line after it
            std::vector<std::vector<std::string>> shown;
            for (const std::string &l : split_lines(testing::internal::GetCapturedStdout())) {
                std::istringstream in(l);
                std::vector<std::string> fields;
                for (std::string w; in >> w;) fields.push_back(w);
                if (fields.size() >= 5) shown.push_back(fields);
            }
            ASSERT_FALSE(shown.empty());
            size_t best = 0;
            for (size_t i = 1; i < shown.size(); i++)
                if (std::stoi(shown[i][0]) > std::stoi(shown[best][0])) best = i;
            if (shown[best][4] != move_name(played)) other_moves++;
            const std::string last_line = shown.back()[4] + (shown.back().size() > 5 ? " " + shown.back()[5] : "");
            // the last line shown is the one played, with the reply expected
            EXPECT_EQ(shown.back()[4], move_name(played)) << fen << " seed " << seed;
            if (!is_no_move(pv[0][1]) && shown.back().size() > 5) {
                EXPECT_EQ(shown.back()[5], move_name(pv[0][1])) << fen << " seed " << seed;
            }
            EXPECT_EQ(move_name(pv[0][0]), move_name(played)) << fen << " seed " << seed;
            const Move reply = pv[0][1];
            if (is_no_move(reply)) continue;
            ASSERT_TRUE(make_move(played));
            EXPECT_TRUE(is_legal_now(reply)) << fen << " seed " << seed << ": " << move_name(played) << " "
                                             << move_name(reply) << " after the line " << last_line;
            unmake_move();
        }
    }
    EXPECT_GT(other_moves, 0);
}

}  // namespace
