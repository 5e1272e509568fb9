// The probe at the root: its conditions, the choice, and the conversion of a
// book move into one of the engine's moves, with the book test set.
#include <gtest/gtest.h>

#include <cstdio>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/variant.h"
#include "book/book.h"
#include "book/load.h"
#include "book/probe.h"
#include "search/ordering.h"
#include "search/root.h"
#include "search/timecontrol.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/book.h"

namespace {

int fixed_draw;
int fixed_random() { return fixed_draw; }

void load_test_set(bool with_tour) {
    engine_init();
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), mainbook_path().c_str(),
                                    with_tour ? tourbook_path().c_str() : ""),
              with_tour ? BOOK_STATE_LOADED : BOOK_STATE_NO_TOURBOOK);
    fixed_draw = 0;
    book_random = fixed_random;
}

// Plays a move given as coordinates, as the protocol driver would.
void play(const std::string &text) { ASSERT_TRUE(play_coordinates(text)) << text; }

std::string text_of(const Move &m) {
    char s[8];
    move_to_text(m, s);
    std::string t(s);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Probes with stdout captured; returns the move text or "" and the output.
// The book prints nothing: the root search tells the driver of its move.
std::string probe(std::string *output = nullptr) {
    Move m = no_move;
    testing::internal::CaptureStdout();
    int found = probe_own_books(&m);
    std::string out = testing::internal::GetCapturedStdout();
    if (output) *output = out;
    EXPECT_EQ(out, "");
    return found ? text_of(m) : "";
}

TEST(BookProbe, StartPositionWithFixedDraws) {
    load_test_set(true);
    setup_or_fail(START_POSITION);
    uint64_t key = hash_key;
    // tournament book candidates d2d4, e2e4, c2c4 with weights 8, 4, 2
    struct Case {
        int draw;
        const char *move;
    };
    const Case cases[] = {{0, "d2d4"}, {8, "d2d4"}, {9, "e2e4"}, {12, "e2e4"}, {13, "c2c4"}, {14, "c2c4"},
                          {15, "d2d4"}, {26, "e2e4"}, {27, "c2c4"}, {63, "d2d4"}, {9999 + 13, "c2c4"}};
    for (const Case &c : cases) {
        fixed_draw = c.draw;
        std::string output;
        EXPECT_EQ(probe(&output), c.move) << "draw " << c.draw;
        EXPECT_EQ(book_miss_count, 0);
        EXPECT_EQ(book_state, BOOK_STATE_LOADED);
    }
    // the probe leaves the position as it found it
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(history_count, 0);
    EXPECT_TRUE(board_is_consistent());
    // only the main book: its first selectable first move at draw 0
    load_test_set(false);
    setup_or_fail(START_POSITION);
    EXPECT_EQ(probe(), "f2f3");
    free_rebel_book();
}

// Along every tournament line and a sample of main lines, played on the
// engine's board: the probe at draw 0 gives the first candidate of the
// placement oracle (tournament book first), or nothing when there is none.
TEST(BookProbe, FollowsTheBookLines) {
    load_test_set(true);
    std::vector<BookLine> tour_lines = read_lines_file("LINES-tour.txt");
    std::vector<BookLine> main_lines = read_lines_file("LINES-main.txt");
    std::vector<BookLine> sample = tour_lines;
    for (size_t i = 0; i < main_lines.size(); i += 61) sample.push_back(main_lines[i]);
    for (const BookLine &line : main_lines)   // the Boehnke Gambit with its en-passant capture
        if (line_text(line) == "e2e4 d7d5 e4d5 e7e5 d5e6 c8e6") sample.push_back(line);
    int moves_found = 0, castles = 0, en_passant = 0;
    for (const BookLine &line : sample) {
        setup_or_fail(START_POSITION);
        for (size_t ply = 0; ply <= line.size(); ply++) {
            Placement p = placement_after(line, ply);
            std::vector<BookCandidate> want = oracle_candidates(tour_lines, p, ply % 2);
            if (want.empty()) want = oracle_candidates(main_lines, p, ply % 2);
            book_miss_count = 0;
            Move m = no_move;
            testing::internal::CaptureStdout();
            int found = probe_rebel_book(&m);
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(found, !want.empty()) << line_text(line) << " at ply " << ply;
            if (found) {
                ASSERT_EQ(text_of(m), text_of_book_index(want[0].from) + text_of_book_index(want[0].to));
                moves_found++;
                castles += m.type == MOVE_CASTLE;
                en_passant += m.type == MOVE_EP;
            }
            if (ply == line.size()) break;
            play(text_of_book_index(line[ply].from) + text_of_book_index(line[ply].to));
        }
    }
    EXPECT_GT(moves_found, 300);
    EXPECT_GT(castles, 0);
    EXPECT_EQ(en_passant, 1);
    free_rebel_book();
}

TEST(BookProbe, CastlingAndEnPassantBecomeTheirMoveTypes) {
    load_test_set(false);
    setup_or_fail("rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    Move m;
    ASSERT_EQ(book_candidate_move({book_index_of_text("e1"), book_index_of_text("g1")}, &m), 1);
    EXPECT_EQ(m.type, MOVE_CASTLE);
    setup_or_fail("rnbqkbnr/ppp2ppp/8/3Pp3/8/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 3");
    ASSERT_EQ(book_candidate_move({book_index_of_text("d5"), book_index_of_text("e6")}, &m), 1);
    EXPECT_EQ(m.type, MOVE_EP);
    ASSERT_EQ(book_candidate_move({book_index_of_text("d2"), book_index_of_text("d4")}, &m), 1);
    EXPECT_EQ(m.type, MOVE_DOUBLE);
    // not legal or not a move at all: nothing
    EXPECT_EQ(book_candidate_move({book_index_of_text("e1"), book_index_of_text("e3")}, &m), 0);
    EXPECT_EQ(book_candidate_move({book_index_of_text("e5"), book_index_of_text("e4")}, &m), 0);
    setup_or_fail(START_POSITION);
    EXPECT_EQ(book_candidate_move({book_index_of_text("e1"), book_index_of_text("g1")}, &m), 0);
    // the format has no promotions: a pawn's step to the last rank is no move
    setup_or_fail("8/P6k/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(book_candidate_move({book_index_of_text("a7"), book_index_of_text("a8")}, &m), 0);
    free_rebel_book();
}

TEST(BookProbe, ParityTheOtherSideToMoveFindsNothing) {
    load_test_set(true);
    setup_or_fail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(probe(), "");
    EXPECT_EQ(book_miss_count, 1);
    // 1.e4 e5 with White to move is a book position; with Black to move it is not
    setup_or_fail("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    EXPECT_NE(probe(), "");
    setup_or_fail("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2");
    EXPECT_EQ(probe(), "");
    free_rebel_book();
}

TEST(BookProbe, ThreeMissesInARowSilenceTheBookUntilTheNextSetup) {
    load_test_set(true);
    // 1.Nh3 (never chosen, all its lines are marked) Nh6 2.Ng1 Ng8: back at the start
    for (int misses : {2, 3}) {
        SCOPED_TRACE(misses);
        setup_or_fail(START_POSITION);
        const char *moves[] = {"g1h3", "g8h6", "h3g1", "h6g8"};
        for (int i = 0; i < 4; i++) {
            play(moves[i]);
            if (i < 3 && i >= 3 - misses) {
                EXPECT_EQ(probe(), "") << "after " << moves[i];
            }
        }
        EXPECT_EQ(book_miss_count, misses);
        EXPECT_EQ(probe(), misses == 3 ? "" : "d2d4");
        EXPECT_EQ(book_miss_count, misses == 3 ? 3 : 0);
    }
    // a setup lets the book speak again
    setup_or_fail(START_POSITION);
    EXPECT_EQ(book_miss_count, 0);
    EXPECT_EQ(probe(), "d2d4");
    free_rebel_book();
}

TEST(BookProbe, NoProbeAfterSixtyMoves) {
    load_test_set(true);
    const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int plies : {56, 60, 64}) {
        setup_or_fail(START_POSITION);
        for (int i = 0; i < plies; i++) play(cycle[i % 4]);
        ASSERT_EQ(history_count, plies);
        EXPECT_EQ(probe(), plies < 60 ? "d2d4" : "") << plies;
        EXPECT_EQ(book_miss_count, 0) << "a probe that does not look counts no miss";
    }
    free_rebel_book();
}

TEST(BookProbe, OnlyInNormalChessAndOnlyWhenLoaded) {
    load_test_set(true);
    for (const char *variant : {"fischerandom", "nocastle"}) {
        setup_or_fail(START_POSITION);
        set_variant_name(variant);
        book_state = 99;
        EXPECT_EQ(probe(), "") << variant;
        EXPECT_EQ(book_miss_count, 0);
        EXPECT_EQ(book_state, 99) << "nothing changes when the book is not asked";
    }
    set_variant(VARIANT_NORMAL);
    setup_or_fail(START_POSITION);
    EXPECT_EQ(probe(), "d2d4");
    free_rebel_book();
    EXPECT_EQ(probe(), "");
    EXPECT_EQ(book_miss_count, 0);
}

TEST(BookProbe, UnplayableCandidatesGiveNoMoveButNoMiss) {
    engine_init();
    std::string dir = make_temp_dir();
    std::string path = dir + "/bad.bin";
    // the only first moves offered: castling through pieces, and a knight's impossible jump
    write_file(path, std::string{char(4 | RECORD_ENDS_LINE), char(6 | RECORD_SELECTABLE_BIT),
                                 char(6 | RECORD_ENDS_LINE | RECORD_LAST_ALTERNATIVE), char(30 | RECORD_SELECTABLE_BIT),
                                 char(0xFF), char(0xFF)});
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), path.c_str(), ""), BOOK_STATE_NO_TOURBOOK);
    book_random = fixed_random;
    for (int draw : {0, 9}) {
        fixed_draw = draw;
        setup_or_fail(START_POSITION);
        EXPECT_EQ(probe(), "");
        EXPECT_EQ(book_miss_count, 0);
    }
    free_rebel_book();
}

TEST(BookProbe, RootSearchPlaysTheBookMoveOnlyWhenThinking) {
    load_test_set(true);
    fixed_draw = 9;   // the second of d2d4, e2e4, c2c4
    for (int mode : {THINK, PONDER, ANALYZE}) {
        SCOPED_TRACE(mode);
        setup_or_fail(START_POSITION);
        SearchLimits limits = depth_limits(1, mode);
        limits.time_per_move_ms = 100000;
        // an earlier search's variation that begins with the book's move
        pv[0][0] = {E2, E4, MOVE_DOUBLE, 0};
        pv[0][1] = {E7, E5, MOVE_DOUBLE, 0};
        pv_length[0] = 2;
        testing::internal::CaptureStdout();
        Move m = root_search(limits);
        std::string out = testing::internal::GetCapturedStdout();
        if (mode == THINK) {
            EXPECT_EQ(out, "0 0 0 0 searching...\n0 0 0 0 Book move\n");
            EXPECT_EQ(text_of(m), "e2e4");
            // the book expects no reply: nothing of the old variation may stand for one
            EXPECT_EQ(text_of(pv[0][0]), "e2e4");
            EXPECT_TRUE(is_no_move(pv[0][1]));
        } else {
            EXPECT_EQ(out.find("Book move"), std::string::npos) << out;
            EXPECT_EQ(out.rfind(mode == PONDER ? "0 0 0 0 pondering...\n" : "", 0), 0u) << out;
        }
        EXPECT_EQ(history_count, 0);
        EXPECT_EQ(book_miss_count, 0);
    }
    free_rebel_book();
}

}  // namespace
