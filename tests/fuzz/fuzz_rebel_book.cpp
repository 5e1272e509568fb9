// Rebel books of arbitrary bytes, read with the real random tables: the load
// never reads past a buffer, and every move the probe hands out is legal. The
// probe is followed for as long as the book answers, as in a game from book.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/variant.h"
#include "book/load.h"
#include "book/probe.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

constexpr int MOST_BOOK_PLIES = 10;   // each probe replays the whole book: a few are enough
constexpr uint8_t WITH_TOUR_BOOK = 1;

int fixed_draw;
int next_draw() { return fixed_draw++; }

std::string temporary_file() {
    char name[] = "/tmp/kestrun-fuzz-book-XXXXXX";
    int fd = mkstemp(name);
    fuzz_check(fd >= 0, "temporary file");
    close(fd);
    return name;
}

void write_bytes(const std::string &name, const uint8_t *data, size_t size) {
    FILE *file = fopen(name.c_str(), "wb");
    fuzz_check(file != nullptr, "temporary file opened");
    fuzz_check(fwrite(data, 1, size, file) == size, "temporary file written");
    fclose(file);
}

}  // namespace

// The first byte: bit 0 asks for a tournament book, the second byte splits
// the rest between the main and the tournament book; the rest is the book.
int fuzz_rebel_book(const uint8_t *data, size_t size) {
    fuzz_init();
    static const std::string main_name = temporary_file(), tour_name = temporary_file();
    static const std::string random_table_1 = std::string(KESTRUN_SOURCE_DIR) + "/data/book/random1.bin";
    static const std::string random_table_2 = std::string(KESTRUN_SOURCE_DIR) + "/data/book/random2.bin";
    if (size < 2) return 0;
    const bool with_tour = data[0] & WITH_TOUR_BOOK;
    const size_t rest = size - 2;
    const size_t main_size = with_tour ? rest * data[1] / 256 : rest;
    write_bytes(main_name, data + 2, main_size);
    write_bytes(tour_name, data + 2 + main_size, rest - main_size);
    load_rebel_book_files(random_table_1.c_str(), random_table_2.c_str(), main_name.c_str(), with_tour ? tour_name.c_str() : "");
    if (book_loaded) {
        set_variant(VARIANT_NORMAL);
        fuzz_check(setup_position(START_POSITION) == 1, "start position");
        book_miss_count = 0;
        fixed_draw = data[0] >> 1;
        book_random = next_draw;
        ply = 0;
        Move move;
        for (int i = 0; i < MOST_BOOK_PLIES && probe_rebel_book(&move); i++)
            fuzz_check(make_move(move) == 1, "a book move is legal");
        fuzz_check(board_is_consistent(), "consistent after the book moves");
    }
    free_rebel_book();
    return 0;
}
