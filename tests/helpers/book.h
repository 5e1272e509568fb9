// Helpers shared by the book tests: the test set's files, its LINES listings
// and an oracle that finds a position's book moves by comparing placements.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/load.h"
#include "book/probe.h"
#include "book/rebel_board.h"
#include "tests/helpers/files.h"

// A file of the book test set (tests/data/book).
inline std::string book_data(const std::string &name) { return data_path("tests/data/book/" + name); }
inline std::string r1_path() { return book_data("random1.bin"); }
inline std::string r2_path() { return book_data("random2.bin"); }
inline std::string mainbook_path() { return book_data("mainbook.bin"); }
inline std::string tourbook_path() { return book_data("tourbook.bin"); }

// A selectable book record from coordinate text ("e2e4") with flags for byte 0.
inline std::string book_record(const char *move, int byte0_flags) {
    int from = (move[0] - 'a') + 8 * (move[1] - '1'), to = (move[2] - 'a') + 8 * (move[3] - '1');
    return std::string{char(from | byte0_flags), char(to | RECORD_SELECTABLE_BIT)};
}

// A run folder whose kestrun.ini switches the own book on with a main book of
// one line, White's first move and Black's reply, and the test set's tables.
inline std::string one_line_book_dir(const char *white, const char *black) {
    std::string dir = make_temp_dir();
    write_file(dir + "/random1.bin", read_file(r1_path()));
    write_file(dir + "/random2.bin", read_file(r2_path()));
    write_file(dir + "/one-line.bin", book_record(white, RECORD_LAST_ALTERNATIVE) +
                                          book_record(black, RECORD_LAST_ALTERNATIVE | RECORD_ENDS_LINE) +
                                          std::string(2, char(0xFF)));
    write_file(dir + "/kestrun.ini", "ownbook on\nmainbook one-line.bin\n");
    return dir;
}

struct LineMove {
    int from;   // book indices
    int to;
    bool selectable;
};
using BookLine = std::vector<LineMove>;

inline int book_index_of_text(const char *t) { return BOOK_FILE_STEP * (t[0] - 'a') + (t[1] - '0'); }

inline std::string text_of_book_index(int index) {
    return std::string(1, char('a' + book_index_file(index))) + char('0' + book_index_rank(index));
}

// A LINES file of the test set: one book line per text line, coordinate
// moves, '?' after a move that may not be chosen, '#' starting a comment.
inline std::vector<BookLine> read_lines_file(const std::string &name) {
    std::vector<BookLine> lines;
    std::ifstream in = open_data_file("tests/data/book/" + name);
    std::string text;
    while (std::getline(in, text)) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string w;
        BookLine line;
        while (words >> w) {
            LineMove m = {book_index_of_text(w.c_str()), book_index_of_text(w.c_str() + 2), w.size() < 5 || w[4] != '?'};
            line.push_back(m);
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

inline std::string line_text(const BookLine &line) {
    std::string s;
    for (const LineMove &m : line) {
        if (!s.empty()) s += ' ';
        s += text_of_book_index(m.from) + text_of_book_index(m.to);
        if (!m.selectable) s += '?';
    }
    return s;
}

// The lines a book buffer holds, as the scan finds them.
inline std::vector<BookLine> scanned_lines(const unsigned char *buffer, long size, bool tournament) {
    std::vector<BookLine> lines;
    scan_book_lines(
        buffer, size, tournament,
        [](const BookRecord *records, int length, void *context) {
            BookLine line;
            for (int j = 0; j < length; j++)
                line.push_back({book_index_of_record_square(records[j].byte0 & RECORD_SQUARE_MASK),
                                book_index_of_record_square(records[j].byte1 & RECORD_SQUARE_MASK),
                                (records[j].byte1 & RECORD_SELECTABLE) != 0});
            ((std::vector<BookLine> *)context)->push_back(line);
        },
        &lines);
    return lines;
}

struct Placement {
    unsigned char board[BOOK_BOARD_SIZE];
};

// The placement after the first `plies` moves of a line.
inline Placement placement_after(const BookLine &line, size_t plies) {
    Placement p;
    set_book_start_image(p.board);
    BookKey ignored = {0, 0};
    for (size_t j = 0; j < plies && j < line.size(); j++) apply_book_record(p.board, ignored, line[j].from, line[j].to);
    return p;
}

// Book moves found without keys: every line is played and compared square by
// square with the wanted placement; the first meeting in a line decides.
inline std::vector<BookCandidate> oracle_candidates(const std::vector<BookLine> &lines, const Placement &wanted,
                                                    int book_side) {
    std::vector<BookCandidate> found;
    for (const BookLine &line : lines) {
        Placement p;
        set_book_start_image(p.board);
        BookKey ignored = {0, 0};
        for (size_t j = 0; j < line.size(); j++) {
            if (memcmp(p.board, wanted.board, sizeof p.board) == 0) {
                if (line[j].selectable && int(j % 2) == book_side) {
                    bool known = false;
                    for (const BookCandidate &c : found) known = known || (c.from == line[j].from && c.to == line[j].to);
                    if (!known) found.push_back({line[j].from, line[j].to});
                }
                break;
            }
            apply_book_record(p.board, ignored, line[j].from, line[j].to);
        }
    }
    return found;
}

inline std::vector<BookCandidate> as_vector(const BookCandidates &c) {
    return std::vector<BookCandidate>(c.move, c.move + c.count);
}

inline bool operator==(const BookCandidate &a, const BookCandidate &b) { return a.from == b.from && a.to == b.to; }

inline std::string candidates_text(const std::vector<BookCandidate> &list) {
    std::string s;
    for (const BookCandidate &c : list) s += text_of_book_index(c.from) + text_of_book_index(c.to) + " ";
    return s;
}

// A FEN for a book placement (no castling or en-passant state: the book's key has none).
inline std::string fen_of_placement(const Placement &p, int book_side) {
    std::string fen;
    for (int rank = 8; rank >= 1; rank--) {
        int run = 0;
        for (int file = 0; file < 8; file++) {
            int code = p.board[BOOK_FILE_STEP * file + rank];
            if (code < BOOK_WHITE_PAWN) {
                run++;
                continue;
            }
            if (run) fen += char('0' + run);
            run = 0;
            fen += BOOK_PIECE_LETTERS[code];
        }
        if (run) fen += char('0' + run);
        if (rank > 1) fen += '/';
    }
    fen += book_side == 0 ? " w - - 0 1" : " b - - 0 1";
    return fen;
}

// A run of kestrun-tool in a directory: exit status, standard output and error.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

inline ToolRun run_tool(const std::string &dir, const std::string &args) {
    std::string command = "cd '" + dir + "' && '" KESTRUN_TOOL "' " + args + " > .out 2> .err";
    int raw = system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir + "/.out"), read_file(dir + "/.err")};
}
