// Reading games in PGN for the book maker: tag pairs and the main line's moves
// in standard algebraic notation; comments, variations, NAGs, move numbers
// and annotation marks are skipped.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

struct PgnGame {
    int first_line;                    // line of the file where the game starts
    std::string fen;                   // FEN tag, empty when none
    std::string variant;               // Variant tag, empty when none
    std::string result;                // Result tag, or the result written after the moves
    std::vector<std::string> moves;    // the main line, as written
};

struct PgnReader {
    const std::string *text;
    size_t pos;
    int line;
};

void start_pgn_reader(PgnReader &reader, const std::string &text);

// The next game of the text; 0 when there is none left.
int next_pgn_game(PgnReader &reader, PgnGame &game);

// WHITE or BLACK for a decisive result ("1-0", "0-1"), else EMPTY.
int pgn_winner(const std::string &result);

// True when the game's tags allow it to start from the standard initial
// position of ordinary chess.
bool pgn_standard_start(const PgnGame &game, std::string &why_not);

// The legal move of the current position that a SAN text names (for example
// "Nbd7", "exd5", "O-O", "e8=Q+"). Returns 0 when no legal move fits or the
// text is ambiguous.
int move_from_san(const char *san, Move *move);
