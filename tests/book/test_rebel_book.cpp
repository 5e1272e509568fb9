// Loading the Rebel book files, the scan of the move tree and the candidate
// lists, against the book test set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "board/fen.h"
#include "board/position.h"
#include "book/load.h"
#include "book/probe.h"
#include "book/rebel_board.h"
#include "frontend/config.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/book.h"

namespace {

void load_test_set(bool with_tour) {
    engine_init();
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), mainbook_path().c_str(),
                                    with_tour ? tourbook_path().c_str() : ""),
              with_tour ? BOOK_STATE_LOADED : BOOK_STATE_NO_TOURBOOK);
}

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

// A record from coordinate text: "e2e4", flags for byte 0, selectable or not.
std::string record(const char *move, int byte0_flags, bool selectable = true) {
    int from = (move[0] - 'a') + 8 * (move[1] - '1');
    int to = (move[2] - 'a') + 8 * (move[3] - '1');
    return bytes({from | byte0_flags, to | (selectable ? RECORD_SELECTABLE_BIT : 0)});
}

TEST(BookLoad, StatesAndLines) {
    engine_init();
    std::string dir = make_temp_dir();
    std::string empty = dir + "/empty.bin";
    std::string short_table = dir + "/short.bin";
    write_file(empty, "");
    write_file(short_table, read_file(r1_path()).substr(0, RANDOM_TABLE_BYTES - 1));
    struct Case {
        std::string r1, r2, main, tour;
        int state;
        int loaded;
    };
    const Case cases[] = {
        {dir + "/none1.bin", r2_path(), mainbook_path(), tourbook_path(), BOOK_STATE_NO_RANDOM_TABLES, 0},
        {r1_path(), dir + "/none2.bin", mainbook_path(), tourbook_path(), BOOK_STATE_NO_RANDOM_TABLES, 0},
        {r1_path(), r2_path(), "", tourbook_path(), BOOK_STATE_NO_MAINBOOK, 0},
        {r1_path(), r2_path(), dir + "/nomain.bin", tourbook_path(), BOOK_STATE_NO_MAINBOOK, 0},
        {r1_path(), r2_path(), empty, tourbook_path(), BOOK_STATE_ERROR, 0},
        {r1_path(), r2_path(), mainbook_path(), "", BOOK_STATE_NO_TOURBOOK, 1},
        {r1_path(), r2_path(), mainbook_path(), dir + "/notour.bin", BOOK_STATE_NO_TOURBOOK, 1},
        {r1_path(), r2_path(), mainbook_path(), empty, BOOK_STATE_NO_TOURBOOK, 1},
        {r1_path(), r2_path(), mainbook_path(), tourbook_path(), BOOK_STATE_LOADED, 1},
        // tables that cannot match any position are a load error, not a loaded book
        {short_table, r2_path(), mainbook_path(), tourbook_path(), BOOK_STATE_ERROR, 0},
        {r1_path(), short_table, mainbook_path(), tourbook_path(), BOOK_STATE_ERROR, 0},
        {r2_path(), r1_path(), mainbook_path(), tourbook_path(), BOOK_STATE_ERROR, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.r1 + " " + c.r2 + " " + c.main + " " + c.tour);
        EXPECT_EQ(load_rebel_book_files(c.r1.c_str(), c.r2.c_str(), c.main.c_str(), c.tour.c_str()), c.state);
        EXPECT_EQ(book_state, c.state);
        EXPECT_EQ(book_loaded, c.loaded);
        EXPECT_EQ(main_book != nullptr, c.loaded == 1);
    }
    EXPECT_STREQ(book_state_text(0), "Rebel book loaded!");
    EXPECT_STREQ(book_state_text(1), "Rebel book loaded but tourbook is missed, using only mainbook");
    EXPECT_STREQ(book_state_text(2), "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!");
    EXPECT_STREQ(book_state_text(3), "Missing obliged file mainbook. Rebel book not loaded!");
    EXPECT_STREQ(book_state_text(4), "Error loading Rebel book!");
    free_rebel_book();
    EXPECT_EQ(book_loaded, 0);
    EXPECT_EQ(main_book, nullptr);
}

TEST(BookLoad, ReadsTheWorkingDirectoryAndPrintsOneLine) {
    engine_init();
    std::string dir = make_temp_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const std::string main_name = mainbook_path();
    testing::internal::CaptureStdout();
    load_rebel_book("", main_name.c_str(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!\n");
    write_file(dir + "/random1.bin", read_file(r1_path()));
    write_file(dir + "/random2.bin", read_file(r2_path()));
    testing::internal::CaptureStdout();
    load_rebel_book("", main_name.c_str(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Rebel book loaded but tourbook is missed, using only mainbook\n");
    EXPECT_EQ(book_loaded, 1);
    testing::internal::CaptureStdout();
    load_rebel_book("", main_name.c_str(), tourbook_path().c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Rebel book loaded!\n");
    free_rebel_book();
}

TEST(BookLoad, TablesAreLittleEndianAndGiveTheStartKey) {
    load_test_set(true);
    // the first bytes of random1.bin are a7 13 96 8b, of random2.bin ...
    std::string raw1 = read_file(r1_path()), raw2 = read_file(r2_path());
    for (int i : {0, 1, 561, RANDOM_TABLE_WORDS - 1}) {
        const unsigned char *b1 = (const unsigned char *)raw1.data() + 4 * i;
        const unsigned char *b2 = (const unsigned char *)raw2.data() + 4 * i;
        EXPECT_EQ(random1[i], uint32_t(b1[0] | b1[1] << 8 | b1[2] << 16 | uint32_t(b1[3]) << 24));
        EXPECT_EQ(random2[i], uint32_t(b2[0] | b2[1] << 8 | b2[2] << 16 | uint32_t(b2[3]) << 24));
    }
    EXPECT_EQ(random1[0], 0x8b9613a7u);
    BookKey start = book_start_image_key();
    EXPECT_EQ(start.key1, START_KEY1);
    EXPECT_EQ(start.key2, START_KEY2);
    // bytes beyond the 4480 of a table are ignored
    std::string dir = make_temp_dir();
    write_file(dir + "/r1.bin", raw1 + "extra");
    EXPECT_EQ(load_rebel_book_files((dir + "/r1.bin").c_str(), r2_path().c_str(), mainbook_path().c_str(),
                                    tourbook_path().c_str()),
              0);
    free_rebel_book();
}

TEST(BookLoad, EndMarkers) {
    engine_init();
    std::string dir = make_temp_dir();
    std::string seven = dir + "/seven.bin", eight = dir + "/eight.bin", one = dir + "/one.bin";
    write_file(seven, bytes({1, 2, 3, 4, 5, 6, 7}));
    write_file(eight, bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    write_file(one, bytes({0x0C}));
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), seven.c_str(), eight.c_str()),
              BOOK_STATE_LOADED);
    // main book of 7 bytes: three whole records, then the marker over bytes 6, 7 and 8
    ASSERT_EQ(main_book_size, 9);
    EXPECT_EQ(std::string((char *)main_book, 9), bytes({1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xFF}));
    // tournament book of 8 bytes: its bytes 6 and 7 are overwritten, nothing appended
    ASSERT_EQ(tour_book_size, 10);
    EXPECT_EQ(std::string((char *)tour_book, 10), bytes({1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0, 0}));
    // a one-byte tournament book has no room for its marker: as if there were none
    EXPECT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), seven.c_str(), one.c_str()),
              BOOK_STATE_NO_TOURBOOK);
    EXPECT_EQ(tour_book, nullptr);
    EXPECT_EQ(book_loaded, 1);
    // a one-byte main book is an empty book
    EXPECT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), one.c_str(), ""), BOOK_STATE_NO_TOURBOOK);
    EXPECT_EQ(std::string((char *)main_book, 3), bytes({0xFF, 0xFF, 0xFF}));
    free_rebel_book();
}

TEST(BookScan, FindsTheLinesOfTheListings) {
    load_test_set(true);
    for (bool tour : {false, true}) {
        SCOPED_TRACE(tour ? "tourbook" : "mainbook");
        std::vector<BookLine> want = read_lines_file(tour ? "LINES-tour.txt" : "LINES-main.txt");
        std::vector<BookLine> got = tour ? scanned_lines(tour_book, tour_book_size, true)
                                         : scanned_lines(main_book, main_book_size, false);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(want.size(), tour ? 20u : 2456u);
        for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(line_text(got[i]), line_text(want[i])) << "line " << i;
    }
    free_rebel_book();
}

TEST(BookScan, TournamentBookSecondEndTest) {
    // a selectable move to h8 with both bits is 0xFF; followed by a record
    // from h8 with both tree bits (0xFF) the tournament scan ends between them
    unsigned char data[] = {12 | RECORD_ENDS_LINE, 28 | 0x80, 0x40 | 0x80 | 14, 0xFF, 0xFF, 0x00, 0xFF, 0xFF};
    std::vector<BookLine> tour = scanned_lines(data, sizeof data, true);
    std::vector<BookLine> main = scanned_lines(data, sizeof data, false);
    EXPECT_EQ(tour.size(), 1u);
    EXPECT_EQ(main.size(), 3u);
}

// Every position met in the tournament book, and positions along a sample
// of main-book lines: the keyed candidate list equals the placement oracle.
TEST(BookCandidatesTest, MatchThePlacementOracle) {
    load_test_set(true);
    std::vector<BookLine> tour_lines = read_lines_file("LINES-tour.txt");
    std::vector<BookLine> main_lines = read_lines_file("LINES-main.txt");
    int checked = 0, with_moves = 0;
    auto check = [&](const BookLine &line, size_t plies) {
        Placement p = placement_after(line, plies);
        for (int book_side = 0; book_side < 2; book_side++) {
            std::vector<BookCandidate> want = oracle_candidates(tour_lines, p, book_side);
            if (want.empty()) want = oracle_candidates(main_lines, p, book_side);
            BookCandidates got;
            collect_book_candidates(book_board_key(p.board), book_side, got);
            ASSERT_EQ(candidates_text(as_vector(got)), candidates_text(want)) << line_text(line) << " after " << plies;
            checked++;
            with_moves += !want.empty();
        }
    };
    for (const BookLine &line : tour_lines)
        for (size_t plies = 0; plies <= line.size(); plies++) check(line, plies);
#ifdef KESTRUN_SANITIZED
    const size_t step = 97;
#else
    const size_t step = 23;
#endif
    for (size_t i = 0; i < main_lines.size(); i += step)
        for (size_t plies = 1; plies <= main_lines[i].size(); plies += 2) check(main_lines[i], plies);
    EXPECT_GT(with_moves, checked / 3);
    free_rebel_book();
}

TEST(BookCandidatesTest, StartPositionTournamentPrecedenceAndParity) {
    load_test_set(true);
    BookKey start = {START_KEY1, START_KEY2};
    BookCandidates c;
    collect_book_candidates(start, 0, c);
    // the tournament book's first moves only, in order of appearance
    EXPECT_EQ(candidates_text(as_vector(c)), "d2d4 e2e4 c2c4 ");
    // the same placement with Black to move is in neither book
    collect_book_candidates(start, 1, c);
    EXPECT_EQ(c.count, 0);
    // without the tournament book: the main book's selectable first moves
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), mainbook_path().c_str(), ""), BOOK_STATE_NO_TOURBOOK);
    collect_book_candidates(start, 0, c);
    std::vector<BookLine> main_lines = read_lines_file("LINES-main.txt");
    Placement initial = placement_after(main_lines[0], 0);
    EXPECT_EQ(candidates_text(as_vector(c)), candidates_text(oracle_candidates(main_lines, initial, 0)));
    EXPECT_GT(c.count, 3);
    for (int i = 0; i < c.count; i++) EXPECT_NE(candidates_text({c.move[i]}), "g1h3 ") << "1.Nh3 is marked not selectable";
    free_rebel_book();
}

TEST(BookCandidatesTest, MainBookAnswersWhenTheTournamentBookHasNothing) {
    load_test_set(true);
    // 1.e4 c5 2.Nc3: in the main book only
    std::vector<BookLine> main_lines = read_lines_file("LINES-main.txt");
    std::vector<BookLine> tour_lines = read_lines_file("LINES-tour.txt");
    BookLine prefix = {{book_index_of_text("e2"), book_index_of_text("e4"), true},
                       {book_index_of_text("c7"), book_index_of_text("c5"), true},
                       {book_index_of_text("b1"), book_index_of_text("c3"), true}};
    Placement p = placement_after(prefix, 3);
    ASSERT_TRUE(oracle_candidates(tour_lines, p, 1).empty());
    std::vector<BookCandidate> want = oracle_candidates(main_lines, p, 1);
    ASSERT_FALSE(want.empty());
    BookCandidates got;
    collect_book_candidates(book_board_key(p.board), 1, got);
    EXPECT_EQ(candidates_text(as_vector(got)), candidates_text(want));
    free_rebel_book();
}

TEST(BookChoice, WeightsAndCycling) {
    EXPECT_EQ(book_candidate_weight(0), 8);
    EXPECT_EQ(book_candidate_weight(1), 4);
    EXPECT_EQ(book_candidate_weight(2), 2);
    for (int i = 3; i < 13; i++) EXPECT_EQ(book_candidate_weight(i), 1);
    EXPECT_EQ(book_candidate_weight(13), 0);
    EXPECT_EQ(book_candidate_weight(99), 0);
    // hand-worked draws: r = (draw mod 9999) AND 63, then the weights are
    // subtracted in list order, cycling, until r is 0 or below
    struct Case {
        int count, draw, choice;
    };
    const Case cases[] = {
        {1, 0, 0},   {1, 63, 0},  {1, 9998, 0},
        // two candidates cycle with period 12: 0..8 and 13..20 the first, 9..12 and 21..24 the second
        {2, 0, 0},   {2, 8, 0},   {2, 9, 1},   {2, 12, 1},  {2, 13, 0},  {2, 20, 0},  {2, 21, 1},
        {2, 24, 1},  {2, 25, 0},  {2, 63, 0},
        // three: 8, 4, 2 and around again
        {3, 14, 2},  {3, 15, 0},  {3, 26, 1},  {3, 27, 2},  {3, 28, 2},  {3, 29, 0},
        // the first 13 weigh 24 in all; the 14th and later are never drawn
        {20, 14, 2}, {20, 15, 3}, {20, 23, 11}, {20, 24, 12}, {20, 25, 0}, {20, 63, 3},
        // the draw is reduced modulo 9999, then to its low six bits
        {2, 9999, 0}, {2, 9999 + 9, 1}, {2, 64 + 9, 1}, {2, 2147483647, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(choose_book_candidate(c.count, c.draw), c.choice) << c.count << " candidates, draw " << c.draw;
}

TEST(BookPosition, TextAndBookBoard) {
    setup_or_fail("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 3");
    char text[BOOK_POSITION_TEXT_SIZE];
    book_position_text(text);
    EXPECT_STREQ(text, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b ");
    int book_side = -1;
    ASSERT_EQ(read_book_position(text, book_side), 1);
    EXPECT_EQ(book_side, 1);
    EXPECT_EQ(book_board[book_index_of_text("f3")], 3);   // white knight
    EXPECT_EQ(book_board[book_index_of_text("c6")], 9);   // black knight
    EXPECT_EQ(book_board[book_index_of_text("e1")], BOOK_WHITE_KING);
    EXPECT_LT(book_board[book_index_of_text("g1")], BOOK_WHITE_PAWN);
    EXPECT_EQ(book_board[0], BOOK_BORDER);
    EXPECT_EQ(book_board[9], BOOK_BORDER);
    EXPECT_EQ(book_board[79], BOOK_BORDER);
    // the same position reached by book moves has the same key
    BookLine line = {{book_index_of_text("e2"), book_index_of_text("e4"), true},
                     {book_index_of_text("e7"), book_index_of_text("e5"), true},
                     {book_index_of_text("g1"), book_index_of_text("f3"), true},
                     {book_index_of_text("b8"), book_index_of_text("c6"), true}};
    load_test_set(false);
    unsigned char replay[BOOK_BOARD_SIZE];
    set_book_start_image(replay);
    BookKey key = {START_KEY1, START_KEY2};
    for (const LineMove &m : line) ASSERT_EQ(apply_book_record(replay, key, m.from, m.to), 1);
    EXPECT_TRUE(key == book_board_key(book_board));
    EXPECT_TRUE(key == book_board_key(replay));
    // malformed texts
    const char *bad[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R x ",   // side
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1Rb ",    // no blank
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1X w ",   // letter
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1? w ",   // the table's filler
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB18 w ",   // run past h1
        "r1bqkbnr/pppp1ppp/2n5/4p3",                                // too short
        "",
    };
    for (const char *t : bad) EXPECT_EQ(read_book_position(t, book_side), 0) << t;
    free_rebel_book();
}

TEST(BookRecords, CastlingAndEnPassantRecomputeTheKey) {
    load_test_set(false);
    // 1.e4 d5 2.exd5 e5 3.dxe6 (en passant) ... and White castles short
    const char *moves[] = {"e2e4", "d7d5", "e4d5", "e7e5", "d5e6", "f8e7", "g1f3", "g8f6", "f1c4", "e8g8", "e1g1"};
    unsigned char board[BOOK_BOARD_SIZE];
    set_book_start_image(board);
    BookKey key = {START_KEY1, START_KEY2};
    for (const char *m : moves) {
        ASSERT_EQ(apply_book_record(board, key, book_index_of_text(m), book_index_of_text(m + 2)), 1) << m;
        EXPECT_TRUE(key == book_board_key(board)) << "after " << m;
    }
    EXPECT_LT(board[book_index_of_text("e5")], BOOK_WHITE_PAWN);   // taken en passant
    EXPECT_EQ(board[book_index_of_text("f1")], BOOK_WHITE_ROOK);
    EXPECT_EQ(board[book_index_of_text("g1")], BOOK_WHITE_KING);
    EXPECT_LT(board[book_index_of_text("h1")], BOOK_WHITE_PAWN);
    EXPECT_EQ(board[book_index_of_text("f8")], BOOK_BLACK_ROOK);
    EXPECT_EQ(board[book_index_of_text("g8")], BOOK_BLACK_KING);
    // queen-side castling
    set_book_start_image(board);
    key = {START_KEY1, START_KEY2};
    for (const char *m : {"d2d4", "b1c3", "c1f4", "d1d2", "e1c1"})
        ASSERT_EQ(apply_book_record(board, key, book_index_of_text(m), book_index_of_text(m + 2)), 1);
    EXPECT_EQ(board[book_index_of_text("d1")], BOOK_WHITE_ROOK);
    EXPECT_EQ(board[book_index_of_text("c1")], BOOK_WHITE_KING);
    EXPECT_LT(board[book_index_of_text("a1")], BOOK_WHITE_PAWN);
    EXPECT_TRUE(key == book_board_key(board));
    free_rebel_book();
}

TEST(BookRecords, StepsOffTheBoardAreRefused) {
    load_test_set(false);
    struct Case {
        std::vector<const char *> moves;   // all but the last are played
    };
    const Case cases[] = {
        {{"e1f1", "f1h1"}},           // castling rook would stand beyond the h-file
        {{"e1d1", "d1c1", "c1a1"}},   // castling rook beyond the a-file
        {{"b1c3", "a2b1"}},           // a white pawn's en-passant victim on the border below rank 1
        {{"b8c6", "a7b8"}},           // a black pawn's above rank 8
    };
    for (const Case &c : cases) {
        unsigned char board[BOOK_BOARD_SIZE];
        set_book_start_image(board);
        BookKey key = {START_KEY1, START_KEY2};
        for (size_t i = 0; i + 1 < c.moves.size(); i++)
            ASSERT_EQ(apply_book_record(board, key, book_index_of_text(c.moves[i]), book_index_of_text(c.moves[i] + 2)), 1);
        unsigned char before[BOOK_BOARD_SIZE];
        memcpy(before, board, sizeof board);
        BookKey key_before = key;
        const char *last = c.moves.back();
        EXPECT_EQ(apply_book_record(board, key, book_index_of_text(last), book_index_of_text(last + 2)), 0) << last;
        EXPECT_EQ(memcmp(before, board, sizeof board), 0);
        EXPECT_TRUE(key == key_before);
    }
    free_rebel_book();
}

// Books that no tool would write: they must be read without a stray access
// (the sanitizer build checks that) and whatever sound lines they hold still work.
TEST(BookHostile, CorruptBooksAreReadSafely) {
    engine_init();
    std::string dir = make_temp_dir();
    std::string path = dir + "/hostile.bin";
    BookKey start = {START_KEY1, START_KEY2};
    BookCandidates c;

    // a line of 300 records, then a sound line
    std::string book = record("g1f3", 0);
    for (int i = 1; i < 300; i++) book += record(i % 2 ? "g8f6" : "f6g8", RECORD_LAST_ALTERNATIVE);
    book += record("g1f3", RECORD_ENDS_LINE | RECORD_LAST_ALTERNATIVE);
    book += record("e2e4", RECORD_ENDS_LINE | RECORD_LAST_ALTERNATIVE);
    write_file(path, book + bytes({0xFF, 0xFF}));
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), path.c_str(), ""), BOOK_STATE_NO_TOURBOOK);
    collect_book_candidates(start, 0, c);
    EXPECT_EQ(candidates_text(as_vector(c)), "g1f3 e2e4 ");

    // 150 different selectable first moves (most of them impossible): only 100 are held
    book.clear();
    for (int i = 0; i < 150; i++) book += bytes({i % 64 | RECORD_ENDS_LINE, (i / 64 + 5 * i) % 64 | RECORD_SELECTABLE_BIT});
    write_file(path, book + bytes({0xFF, 0xFF}));
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), path.c_str(), path.c_str()), BOOK_STATE_LOADED);
    collect_book_candidates(start, 0, c);
    EXPECT_EQ(c.count, MAX_BOOK_CANDIDATES);

    // castling and en-passant steps that would leave the board, then a sound line
    const int last = RECORD_LAST_ALTERNATIVE;
    book = record("e1f1", 0) + record("e8d8", last) + record("f1h1", last) + record("a7a6", RECORD_ENDS_LINE | last);
    book += record("b1c3", 0) + record("a7a6", last) + record("a2b1", last) + record("b7b6", RECORD_ENDS_LINE | last);
    book += record("d2d4", RECORD_ENDS_LINE | RECORD_LAST_ALTERNATIVE);
    write_file(path, book + bytes({0xFF, 0xFF}));
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), path.c_str(), ""), BOOK_STATE_NO_TOURBOOK);
    collect_book_candidates(start, 0, c);
    EXPECT_EQ(candidates_text(as_vector(c)), "e1f1 b1c3 d2d4 ");

    // no end marker at all, records that never end a line, odd lengths
    std::mt19937 random(20251222);
    for (int round = 0; round < 200; round++) {
        std::string noise;
        int length = 1 + int(random() % 600);
        for (int i = 0; i < length; i++) noise += char(random() % 4 == 0 ? 0xFF : random() & 0xFF);
        write_file(path, noise);
        std::string tour = dir + "/tour.bin";
        write_file(tour, noise.substr(0, 1 + random() % noise.size()));
        int state = load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), path.c_str(), tour.c_str());
        ASSERT_TRUE(state == BOOK_STATE_LOADED || state == BOOK_STATE_NO_TOURBOOK);
        collect_book_candidates(start, 0, c);
        collect_book_candidates(start, 1, c);
        ASSERT_LE(c.count, MAX_BOOK_CANDIDATES);
    }
    free_rebel_book();
}

TEST(BookHostile, TruncatedTestBooks) {
    engine_init();
    std::string dir = make_temp_dir();
    std::string main_bytes = read_file(mainbook_path()), tour_bytes = read_file(tourbook_path());
    std::vector<BookLine> want = read_lines_file("LINES-main.txt");
    for (size_t cut : {size_t(1), size_t(2), size_t(3), size_t(1001), size_t(8000), main_bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        write_file(dir + "/main.bin", main_bytes.substr(0, cut));
        write_file(dir + "/tour.bin", tour_bytes.substr(0, std::min(cut, tour_bytes.size())));
        int state = load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), (dir + "/main.bin").c_str(),
                                          (dir + "/tour.bin").c_str());
        ASSERT_EQ(state, cut == 1 ? BOOK_STATE_NO_TOURBOOK : BOOK_STATE_LOADED);
        // the lines that lie wholly before the cut are all there, in order
        std::vector<BookLine> got = scanned_lines(main_book, main_book_size, false);
        ASSERT_LE(got.size(), want.size());
        for (size_t i = 0; i < got.size() && i + 1 < got.size(); i++) ASSERT_EQ(line_text(got[i]), line_text(want[i]));
        BookCandidates c;
        collect_book_candidates(BookKey{START_KEY1, START_KEY2}, 0, c);
    }
    free_rebel_book();
}

}  // namespace
