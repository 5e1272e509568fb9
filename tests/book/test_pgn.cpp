// Reading the moves of a PGN game: standard algebraic notation, with its
// disambiguations, castling, promotions and annotation marks, against the
// legal moves of the position.
#include <gtest/gtest.h>

#include <string>

#include "board/movegen.h"
#include "board/position.h"
#include "book/pgn.h"
#include "tests/helpers/engine.h"

namespace {

TEST(BookPgn, SanMoves) {
    struct Case {
        const char *fen;
        const char *san;
        const char *move;   // "" when the text names no single legal move
    };
    const Case cases[] = {
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR w KQkq d6 0 1", "exd6", "e5d6"},     // en passant
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR w KQkq d6 0 1", "e6", "e5e6"},
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR w KQkq d6 0 1", "Nd2", ""},           // two knights can go there
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR w KQkq d6 0 1", "Nbd2", "b1d2"},
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR w KQkq d6 0 1", "Nfd2", "f3d2"},
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR w KQkq d6 0 1", "Nf3d2", "f3d2"},
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR w KQkq d6 0 1", "O-O", ""},           // the knight stands in the way
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR b KQkq - 0 1", "O-O-O", "e8c8"},
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR b KQkq - 0 1", "0-0+", "e8g8"},
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR b KQkq - 0 1", "Kg8", ""},            // castling is written O-O
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR b KQkq - 0 1", "Rxa1", "a8a1"},
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR b KQkq - 0 1", "Rad8", "a8d8"},
        {"r3k2r/8/8/3pP3/8/5N2/8/RN1QK1NR b KQkq - 0 1", "Rhd8", ""},           // the king stands in the way
        {"7k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "e8=Q+", "e7e8q"},
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "exf8=N", "e7f8n"},
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "exf8Q", "e7f8q"},
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "exf8", ""},                    // the piece must be named
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "e8=K", ""},
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "R1a7", "a1a7"},
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "Ke2!?", "e1e2"},
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "Kf1", ""},                     // attacked by the rook
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "Zz9", ""},
        {"5r1k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "--", ""},
    };
    for (const Case &c : cases) {
        setup_or_fail(c.fen);
        Move m = no_move;
        int found = move_from_san(c.san, &m);
        char text[8] = "";
        if (found) move_to_text(m, text);
        std::string t(text);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        EXPECT_EQ(t, c.move) << c.san << " in " << c.fen;
    }
}

}  // namespace
