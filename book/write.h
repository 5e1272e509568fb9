// Making Rebel book files: the two random tables, and books written from a
// tree of games. Used by the companion tool; the engine only reads books.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

constexpr uint32_t DEFAULT_TABLE_SEED = 20240601u;
constexpr int DEFAULT_BOOK_PLIES = 30;

// Fills random1 and random2 from a seeded generator and then adjusts the word
// of the white king on e1 in each, so that the initial position has exactly
// the start key the probe assumes.
void make_random_tables(uint32_t seed);

// Writes a table as 1120 little-endian words. Returns 1 on success.
int write_random_table(const char *name, const uint32_t *table);

struct BookMakeOptions {
    int plies;           // moves kept from the start of each game
    int min_games;       // a move may be chosen when at least this many games played it
    bool winners_only;   // ... counting only games its side went on to win
    int min_share;       // and when at least this percentage of the games at its position played it
};

// The game tree the book is written from: one node per move in a given line
// of play, with its counts. Siblings are written most played first, so that
// the probe's heavier weights fall on the main moves.
void book_tree_clear();
// Adds the first moves of a game (engine squares; no promotions: the format
// has none). `winner` is WHITE, BLACK or EMPTY for a draw or unknown result.
void book_tree_add_game(const Move *moves, int count, int winner);
// Adds one move below a node of the tree (0 is the initial position) as if
// played in `games` games, `wins` of them won by the side that played it;
// returns the move's node.
int book_tree_add_move(int node, const Move &move, int games, int wins);
int book_tree_lines();   // lines the book will hold (leaves of the tree)
int book_tree_moves();   // records the book will hold

// The book file's bytes: the tree depth first, then the end marker.
std::vector<unsigned char> book_tree_records(const BookMakeOptions &options);
int write_book_file(const char *name, const BookMakeOptions &options);
