// kestrun-tool book: making and checking Rebel books.
//   book tables [--seed N] RANDOM1 RANDOM2     make the two random tables
//   book check RANDOM1 RANDOM2                 check a pair of random tables
//   book make [options] --out BOOK PGN...      build a book from games
//   book lines [--tour] BOOK                   the lines a book holds, one a line
//   book list [--tables DIR] --main BOOK [--tour BOOK] FEN
//                                              what the book offers in a position
//   book list --polyglot BOOK FEN              the same for a Polyglot book
//   book convert [--plies N] [--min-weight W] --out BOOK POLYGLOT
//                                              a Rebel main book from a Polyglot book
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board/base/number.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/movegen.h"
#include "book/convert.h"
#include "book/load.h"
#include "book/pgn.h"
#include "book/polyglot.h"
#include "book/probe.h"
#include "book/rebel_board.h"
#include "book/write.h"
#include "tools/tool.h"

namespace {

constexpr int DRAWS = 64;   // the choice uses six bits of the draw
constexpr long DEFAULT_CONVERT_PLIES = 16;

// Works as the tool's main table does, one level down: word is the argument after book, and run
// sees only what follows it.
struct BookCommand {
    const char *word;
    int (*run)(int argc, char **argv);
    const char *usage;
};

// Declared ahead of the subcommands that call it, because its body walks BOOK_COMMANDS, which in
// turn needs those functions.
int book_usage();

// Takes "--name value" out of the arguments; returns the value or `fallback`.
const char *take_option(int &argc, char **argv, const char *name, const char *fallback) {
    // The bound leaves a name with no value after it in place, where it passes for an ordinary
    // argument. Only the first match is taken, so a repeated option also stays behind.
    for (int i = 0; i + 1 < argc; i++) {
        if (strcmp(argv[i], name) != 0) continue;
        const char *value = argv[i + 1];
        // Closes the gap of two: in --out a.bin x.pgn, x.pgn moves to index 0 and argc drops from
        // 3 to 1. The returned value is still good, since only the pointers in argv move.
        for (int j = i; j + 2 < argc; j++) argv[j] = argv[j + 2];
        argc -= 2;
        return value;
    }
    return fallback;
}

bool take_flag(int &argc, char **argv, const char *name) {
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], name) != 0) continue;
        for (int j = i; j + 1 < argc; j++) argv[j] = argv[j + 1];
        argc--;
        return true;
    }
    return false;
}

std::string key_text(const BookKey &k) {
    char s[32];
    snprintf(s, sizeof s, "%08X %08X", k.key1, k.key2);
    return s;
}

std::string square_text(int index) {
    return std::string(1, char('a' + book_index_file(index))) + char('0' + book_index_rank(index));
}

int book_tables(int argc, char **argv) {
    int64_t seed = DEFAULT_TABLE_SEED;
    const char *seed_text = take_option(argc, argv, "--seed", nullptr);
    // Read into 64 bits so that a value above 4294967295 is refused, not wrapped; the narrowing to
    // 32 bits below then loses nothing.
    if (seed_text && !read_integer_in(seed_text, 0, 4294967295L, seed)) {
        fprintf(stderr, "book tables: the seed is a number from 0 to 4294967295\n");
        return 2;
    }
    if (argc != 2) return book_usage();
    make_random_tables((uint32_t)seed);
    if (!write_random_table(argv[0], random1) || !write_random_table(argv[1], random2)) {
        fprintf(stderr, "book tables: cannot write %s or %s\n", argv[0], argv[1]);
        return 1;
    }
    printf("%s, %s: seed %ld, start key %s\n", argv[0], argv[1], seed, key_text(book_start_image_key()).c_str());
    return 0;
}

int book_check(int argc, char **argv) {
    if (argc != 2) return book_usage();
    uint32_t *tables[2] = {random1, random2};
    for (int i = 0; i < 2; i++) {
        int status = read_random_table(argv[i], tables[i]);
        // 0 means the file could not be opened, a negative status that it was too short.
        if (status <= 0) {
            printf("%s: %s\n", argv[i], status == 0 ? "cannot be opened" : "shorter than 4480 bytes");
            return 1;
        }
    }
    BookKey key = book_start_image_key();
    // The tables are not compared with anything directly: the start position is hashed with them,
    // and both halves must equal the fixed start key.
    bool good = key == BookKey{START_KEY1, START_KEY2};
    printf("start key %s: %s\n", key_text(key).c_str(),
           good ? "the tables fit" : "not 05035C45 F1B92B1F, no position would ever be found");
    return good ? 0 : 1;
}

// Binary mode keeps the bytes as stored, which the book format needs. An empty file counts as read
// and gives an empty text, so a caller that can't use one must test for it.
bool read_whole_file(const char *name, std::string &text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// Plays one game's moves from the initial position into the tree. Returns the
// plies kept.
int add_game(const PgnGame &game, const char *file, int number, int plies) {
    // Every game replays from here, and each SAN is read against the position left by the moves
    // before it, so make_move has to follow before the next word is looked at.
    setup_position(START_POSITION);
    Move moves[MAX_BOOK_LINE];
    int kept = 0;
    for (const std::string &san : game.moves) {
        // book_make lets plies be at most MAX_BOOK_LINE, which keeps kept inside moves.
        if (kept == plies) break;
        Move m;
        if (!move_from_san(san.c_str(), &m)) {
            fprintf(stderr, "%s:%d: game %d: move %d \"%s\" is not legal here; the first %d plies are kept\n", file,
                    game.first_line, number, kept + 1, san.c_str(), kept);
            break;
        }
        // The line ends without a message, and the plies before the promotion still go into the
        // tree.
        if (is_promotion(m.type)) break;   // the format has no promotions
        if (!make_move(m)) break;
        moves[kept++] = m;
    }
    // A game cut short is added too, credited with the result of the whole game.
    book_tree_add_game(moves, kept, pgn_winner(game.result));
    return kept;
}

int book_make(int argc, char **argv) {
    const char *out = take_option(argc, argv, "--out", nullptr);
    const char *plies_text = take_option(argc, argv, "--plies", nullptr);
    const char *min_text = take_option(argc, argv, "--min-games", nullptr);
    const char *share_text = take_option(argc, argv, "--min-share", nullptr);
    // The fields are given in order: plies, min_games, the --winners switch, min_share. The checks
    // below overwrite a default only after its value has passed.
    BookMakeOptions options = {DEFAULT_BOOK_PLIES, 1, take_flag(argc, argv, "--winners"), 0};
    int64_t value = 0;
    if (plies_text) {
        if (!read_integer_in(plies_text, 1, MAX_BOOK_LINE, value)) {
            fprintf(stderr, "book make: --plies takes 1 to %d\n", MAX_BOOK_LINE);
            return 2;
        }
        options.plies = (int)value;
    }
    if (min_text) {
        if (!read_integer_in(min_text, 1, 1000000000L, value)) {
            fprintf(stderr, "book make: --min-games takes a positive number\n");
            return 2;
        }
        options.min_games = (int)value;
    }
    if (share_text) {
        if (!read_integer_in(share_text, 0, 100, value)) {
            fprintf(stderr, "book make: --min-share takes a percentage, 0 to 100\n");
            return 2;
        }
        options.min_share = (int)value;
    }
    if (!out || argc < 1) return book_usage();

    book_tree_clear();
    int games = 0, skipped = 0;
    for (int f = 0; f < argc; f++) {
        std::string text;
        if (!read_whole_file(argv[f], text)) {
            fprintf(stderr, "book make: cannot read %s\n", argv[f]);
            return 1;
        }
        PgnReader reader;
        start_pgn_reader(reader, text);
        PgnGame game;
        // Counts within one file, skipped games included, so that a message's file and number find
        // the game; games and skipped run over all files.
        int number = 0;
        while (next_pgn_game(reader, game)) {
            number++;
            std::string why;
            // add_game replays from the normal initial position, so a game with another start
            // would have its moves read on the wrong board.
            if (!pgn_standard_start(game, why)) {
                fprintf(stderr, "%s:%d: game %d skipped: %s\n", argv[f], game.first_line, number, why.c_str());
                skipped++;
                continue;
            }
            add_game(game, argv[f], number, options.plies);
            games++;
        }
    }
    // Of the options, add_game used only the ply limit. The others come into play here, when the
    // games of all files are in the tree.
    if (!write_book_file(out, options)) {
        fprintf(stderr, "book make: cannot write %s\n", out);
        return 1;
    }
    printf("%s: %d games (%d skipped), %d lines, %d moves\n", out, games, skipped, book_tree_lines(),
           book_tree_moves());
    return 0;
}

int book_lines(int argc, char **argv) {
    bool tour = take_flag(argc, argv, "--tour");
    if (argc != 1) return book_usage();
    std::string text;
    if (!read_whole_file(argv[0], text) || text.empty()) {
        fprintf(stderr, "book lines: cannot read %s, or it is empty\n", argv[0]);
        return 1;
    }
    // the end markers as the loader puts them
    std::string buffer = text;
    // A tournament book has its last two bytes overwritten with the end byte and two zero bytes
    // added: 10 bytes become 12, with bytes 8 and 9 replaced. A file under two bytes has no record
    // to show and ends quietly with status 0.
    if (tour) {
        if (buffer.size() < 2) return 0;
        buffer[buffer.size() - 2] = buffer[buffer.size() - 1] = (char)BOOK_END_BYTE;
        buffer += std::string(2, '\0');
    } else {
        // A main book loses its last byte only if the length is odd, then gains two end bytes: 8
        // bytes grow to 10 untouched, 7 grow to 9 with byte 6 replaced.
        if (buffer.size() % 2) buffer.back() = (char)BOOK_END_BYTE;
        buffer += std::string(2, (char)BOOK_END_BYTE);
    }
    scan_book_lines(
        (const unsigned char *)buffer.data(), (long)buffer.size(), tour,
        [](const BookRecord *line, int length, void *) {
            for (int j = 0; j < length; j++) {
                int from = book_index_of_record_square(line[j].byte0 & RECORD_SQUARE_MASK);
                int to = book_index_of_record_square(line[j].byte1 & RECORD_SQUARE_MASK);
                // A question mark follows a move without the selectable bit, so a line can read
                // e2e4 e7e5? g1f3.
                printf("%s%s%s%s", j ? " " : "", square_text(from).c_str(), square_text(to).c_str(),
                       line[j].byte1 & RECORD_SELECTABLE ? "" : "?");
            }
            printf("\n");
        },
        nullptr);
    return 0;
}

bool read_polyglot_or_say(const char *name, PolyglotBook &book) {
    int outcome = read_polyglot_file(name, book);
    if (outcome == POLYGLOT_LOADED) return true;
    fprintf(stderr, "Polyglot book %s %s\n", name, polyglot_outcome_text(outcome));
    return false;
}

// The entries of the position, in book order, with the chance of each under
// the weighted choice; the heaviest is marked.
int polyglot_list(const char *name, int argc, char **argv) {
    PolyglotBook book = {};
    if (!read_polyglot_or_say(name, book)) return 1;
    printf("Polyglot book %s: %ld entries%s\n", name, book.count,
           book.sorted_on_load ? " (out of order in the file, sorted)" : "");
    if (!tool_setup_position(argc, argv, 0)) {
        // From the successful load on, each way out has to free the book.
        free_polyglot_book(book);
        return 2;
    }
    PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
    int count = polyglot_candidates(book, list);
    // Illegal entries stay out of the total, so the chances of the legal ones add up to 100 unless
    // they all weigh 0: weights 30 and 10 show 75.00% and 25.00%, whatever an illegal entry
    // weighs.
    long long total = 0;
    for (int i = 0; i < count; i++)
        if (list[i].legal) total += list[i].weight;
    int heaviest = choose_polyglot_candidate(list, count, true, 0);
    printf("position key %016llX: %d entr%s\n", (unsigned long long)polyglot_key(), count, count == 1 ? "y" : "ies");
    for (int i = 0; i < count; i++) {
        const PolyglotCandidate &c = list[i];
        char text[8];
        if (!c.legal) {
            printf("  field %04X  weight %5d  not a legal move here\n", c.code, c.weight);
            continue;
        }
        // Blanks in the move's text become terminators, so printing stops at the first one.
        move_to_text(c.move, text);
        for (char *t = text; *t; t++)
            if (*t == ' ') *t = '\0';
        double chance = total > 0 ? 100.0 * c.weight / (double)total : 0.0;
        printf("  %-5s  weight %5d  chance %6.2f%%%s%s\n", text, c.weight, chance,
               c.move.type == MOVE_CASTLE ? "  castling" : "", i == heaviest ? "  heaviest" : "");
    }
    if (count == 0) printf("no book move\n");
    free_polyglot_book(book);
    return 0;
}

int book_convert(int argc, char **argv) {
    const char *out = take_option(argc, argv, "--out", nullptr);
    const char *plies_text = take_option(argc, argv, "--plies", nullptr);
    const char *weight_text = take_option(argc, argv, "--min-weight", nullptr);
    int plies = DEFAULT_CONVERT_PLIES, min_weight = 1;
    if (plies_text && !read_int_in(plies_text, 1, MAX_BOOK_LINE, plies)) {
        fprintf(stderr, "book convert: --plies takes 1 to %d\n", MAX_BOOK_LINE);
        return 2;
    }
    if (weight_text && !read_int_in(weight_text, 1, 65535, min_weight)) {
        fprintf(stderr, "book convert: --min-weight takes 1 to 65535\n");
        return 2;
    }
    if (!out || argc != 1) return book_usage();
    PolyglotBook book = {};
    if (!read_polyglot_or_say(argv[0], book)) return 1;
    // The conversion fills the same tree book make uses, and write_book_file works from that tree,
    // so the Polyglot book can go before writing.
    ConversionCount n = polyglot_to_rebel_tree(book, plies, min_weight);
    free_polyglot_book(book);
    BookMakeOptions options = {plies, 1, false, 0};
    if (!write_book_file(out, options)) {
        fprintf(stderr, "book convert: cannot write %s\n", out);
        return 1;
    }
    printf("%s: %d plies, %d positions, %d moves (%d promotions left out), %d lines\n", out, plies, n.positions,
           n.moves, n.promotions, book_tree_lines());
    return 0;
}

int book_list(int argc, char **argv) {
    const char *polyglot_name = take_option(argc, argv, "--polyglot", nullptr);
    // Decided before the other options are looked at: a --main or --tables given as well would
    // stay in the arguments and be joined into the FEN.
    if (polyglot_name) return polyglot_list(polyglot_name, argc, argv);
    std::string dir = take_option(argc, argv, "--tables", ".");
    const char *main_name = take_option(argc, argv, "--main", nullptr);
    const char *tour_name = take_option(argc, argv, "--tour", "");
    if (!main_name) return book_usage();
    std::string r1 = dir + "/random1.bin", r2 = dir + "/random2.bin";
    int state = load_rebel_book_files(r1.c_str(), r2.c_str(), main_name, tour_name);
    printf("%s\n", book_state_text(state));
    if (!book_loaded) return 1;
    if (!tool_setup_position(argc, argv, 0)) return 2;
    char text[BOOK_POSITION_TEXT_SIZE];
    // The position takes a detour through text: the engine's board is written out, read back into
    // book_board along with the side to move, and the key comes from that board. The order of the
    // three calls is therefore fixed.
    book_position_text(text);
    int book_side = 0;
    read_book_position(text, book_side);
    BookKey key = book_board_key(book_board);
    BookCandidates c;
    // Zeroed by hand because there may be no tournament book to collect from, and the test for the
    // main book reads the count.
    c.count = 0;
    const char *source = "main book";
    if (tour_book) {
        collect_candidates_from(tour_book, tour_book_size, true, key, book_side, c);
        source = "tournament book";
    }
    // The main book is asked only when the tournament book had nothing; the two lists are not
    // mixed, so source names the origin of all candidates.
    if (c.count == 0) {
        collect_candidates_from(main_book, main_book_size, false, key, book_side, c);
        source = "main book";
    }
    printf("position key %s, %s to move\n", key_text(key).c_str(), book_side == 0 ? "white" : "black");
    if (c.count == 0) {
        printf("no book move\n");
        return 0;
    }
    int chances[MAX_BOOK_CANDIDATES] = {};
    // Instead of computing the odds, this runs the chooser once for each of the 64 draws and
    // counts the picks. The call gets only the number of candidates and the draw, and the counts
    // add up to 64.
    for (int r = 0; r < DRAWS; r++) chances[choose_book_candidate(c.count, r)]++;
    printf("%d candidate%s from the %s:\n", c.count, c.count == 1 ? "" : "s", source);
    for (int i = 0; i < c.count; i++) {
        Move m;
        // A move that can't be played here is still listed with its full chance, as the draws
        // above knew nothing of legality.
        bool playable = book_candidate_move(c.move[i], &m);
        printf("  %s%s  weight %d  chance %d/64%s\n", square_text(c.move[i].from).c_str(),
               square_text(c.move[i].to).c_str(), book_candidate_weight(i), chances[i],
               playable ? "" : "  (not a legal move here)");
    }
    return 0;
}

// book_usage puts the program name before the first line of each entry only, so a second form, as
// in list, has to carry its own.
const BookCommand BOOK_COMMANDS[] = {
    {"tables", book_tables, "book tables [--seed N] RANDOM1 RANDOM2   make the random tables"},
    {"check", book_check, "book check RANDOM1 RANDOM2              check a pair of random tables"},
    {"make", book_make,
     "book make --out BOOK [--plies N] [--min-games N] [--winners] [--min-share P] PGN...\n"
     "                                          build a (main or tournament) book from games"},
    {"lines", book_lines, "book lines [--tour] BOOK                the lines of a book as the engine reads them"},
    {"list", book_list,
     "book list [--tables DIR] --main BOOK [--tour BOOK] FEN\n"
     "  kestrun-tool book list --polyglot BOOK FEN\n"
     "                                          the moves the book offers in a position; castling\n"
     "                                          as KQkq or rook files (HAha); --variant\n"
     "                                          normal|fischerandom|nocastle reads the FEN in that variant"},
    {"convert", book_convert,
     "book convert [--plies N] [--min-weight W] --out BOOK POLYGLOT\n"
     "                                          a Rebel main book of a Polyglot book's first plies"},
};

int book_usage() {
    fprintf(stderr, "usage:\n");
    for (const BookCommand &c : BOOK_COMMANDS) fprintf(stderr, "  kestrun-tool %s\n", c.usage);
    return 2;
}

}  // namespace

int tool_book(int argc, char **argv) {
    if (argc < 1) return book_usage();
    for (const BookCommand &c : BOOK_COMMANDS)
        if (strcmp(argv[0], c.word) == 0) return c.run(argc - 1, argv + 1);
    return book_usage();
}
