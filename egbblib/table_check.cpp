#include "egbblib/table_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// The file: ten little-endian 32-bit words of header, among them the size of
// a block in positions and the offset of the first block; from the eleventh
// word on the index, one offset a block and one past the last; then the
// blocks, each compressed on its own.
constexpr int HEADER_WORDS = 10;
constexpr int WORD_BYTES = 4;
constexpr int HEADER_BYTES = HEADER_WORDS * WORD_BYTES;
constexpr int BLOCK_SIZE_WORD = 2;
constexpr int FIRST_BLOCK_WORD = 8;
constexpr uint32_t POSITIONS_PER_BLOCK = 16384;   // the reader's own figure, whatever the header says
constexpr uint32_t MAX_BLOCK_BYTES = 65536;       // the reader's buffer for one compressed block
constexpr int SIDES = 2;                          // a table holds both sides to move, one after the other

// What the positions of an endgame multiply out of. Without pawns the two
// kings stand on 462 essentially different square pairs (the board's eight
// symmetries); with pawns only left and right mirror, and the kings take 64
// squares each while the pawns carry the symmetry.
constexpr uint64_t SQUARES = 64;
constexpr uint64_t KING_PAIRS = 462;
constexpr uint64_t TWO_ALIKE = SQUARES * (SQUARES - 1) / 2;                        // two men of a kind: 2016
constexpr uint64_t THREE_ALIKE = SQUARES * (SQUARES - 1) * (SQUARES - 2) / 6;      // three of a kind: 41664
constexpr uint64_t PAWN_SQUARES = 48;                                              // ranks 2 to 7
constexpr uint64_t ONE_PAWN = PAWN_SQUARES / 2;                                    // on files a to d: 24
constexpr uint64_t TWO_PAWNS = 576;                                                // the mirror taken out
constexpr uint64_t THREE_PAWNS = 8648;
constexpr uint64_t PAWN_AND_PAWN = ONE_PAWN * PAWN_SQUARES;                        // one of each colour: 1152
constexpr uint64_t TWO_PAWNS_AND_PAWN = ONE_PAWN * (PAWN_SQUARES * (PAWN_SQUARES - 1) / 2);   // 24 * 1128

constexpr int MAX_MEN = 5;

// The pawn factor by the pawns of the stronger (white) and the weaker side.
uint64_t pawn_factor(int white_pawns, int black_pawns) {
    if (black_pawns == 0) {
        if (white_pawns == 1) return ONE_PAWN;
        if (white_pawns == 2) return TWO_PAWNS;
        if (white_pawns == 3) return THREE_PAWNS;
    } else if (black_pawns == 1) {
        if (white_pawns == 0) return ONE_PAWN;
        if (white_pawns == 1) return PAWN_AND_PAWN;
        if (white_pawns == 2) return TWO_PAWNS_AND_PAWN;
    }
    return 0;
}

// The factor of one side's pieces (pawns apart), written strongest first:
// alike pieces share a factor, the others stand on any square.
uint64_t piece_factor(const char *pieces, int count) {
    uint64_t factor = 1;
    for (int i = 0; i < count;) {
        int alike = 1;
        while (i + alike < count && pieces[i + alike] == pieces[i]) alike++;
        factor *= alike == 1 ? SQUARES : alike == 2 ? TWO_ALIKE : THREE_ALIKE;
        i += alike;
    }
    return factor;
}

uint32_t word_at(const unsigned char *bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool read_all(int fd, void *out, size_t bytes, off_t at) {
    unsigned char *p = static_cast<unsigned char *>(out);
    while (bytes > 0) {
        const ssize_t got = pread(fd, p, bytes, at);
        if (got <= 0) return false;
        p += got;
        at += got;
        bytes -= size_t(got);
    }
    return true;
}

}  // namespace

uint64_t gaviota_table_positions(const char *endgame) {
    // k, the white men, k, the black men; each side's pieces strongest first, pawns last
    static const char ORDER[] = "qrbnp";
    const size_t length = endgame ? strlen(endgame) : 0;
    if (length < 3 || length > MAX_MEN || endgame[0] != 'k') return 0;
    const char *black = strchr(endgame + 1, 'k');
    if (!black) return 0;
    const char *sides[SIDES] = {endgame + 1, black + 1};
    const int counts[SIDES] = {int(black - endgame - 1), int(endgame + length - black - 1)};
    if (counts[0] < 1 || counts[1] > counts[0]) return 0;   // the stronger side is written first
    int pawns[SIDES] = {0, 0}, pieces[SIDES] = {0, 0};
    for (int s = 0; s < SIDES; s++) {
        const char *last = ORDER;
        for (int i = 0; i < counts[s]; i++) {
            const char *kind = strchr(ORDER, sides[s][i]);
            if (!kind || !sides[s][i] || kind < last) return 0;
            last = kind;
            if (*kind == 'p') pawns[s]++;
            else pieces[s]++;
        }
    }
    const uint64_t others = piece_factor(sides[0], pieces[0]) * piece_factor(sides[1], pieces[1]);
    if (pawns[0] + pawns[1] == 0) return KING_PAIRS * others;
    return SQUARES * SQUARES * pawn_factor(pawns[0], pawns[1]) * others;
}

const char *gaviota_table_fault(int fd, const char *endgame) {
    const uint64_t positions = gaviota_table_positions(endgame);
    if (positions == 0) return "no table of five men or fewer has that name";
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "not a regular file";
    const uint64_t size = uint64_t(st.st_size);
    if (size == 0) return "empty";
    unsigned char header[HEADER_BYTES];
    if (size < uint64_t(HEADER_BYTES) || !read_all(fd, header, sizeof header, 0)) return "shorter than its header";
    if (word_at(header + BLOCK_SIZE_WORD * WORD_BYTES) != POSITIONS_PER_BLOCK) return "not a table of this kind";

    const uint64_t blocks = SIDES * ((positions + POSITIONS_PER_BLOCK - 1) / POSITIONS_PER_BLOCK);
    const uint64_t first_block = word_at(header + FIRST_BLOCK_WORD * WORD_BYTES);
    if (first_block != HEADER_BYTES + (blocks + 1) * WORD_BYTES) return "its index is not one of this endgame";
    if (first_block > size) return "cut short in its index";
    std::vector<unsigned char> index(size_t(blocks + 1) * WORD_BYTES);
    if (!read_all(fd, index.data(), index.size(), HEADER_BYTES)) return "cut short in its index";
    uint64_t at = first_block;
    for (uint64_t b = 0; b <= blocks; b++) {
        const uint64_t offset = word_at(&index[size_t(b) * WORD_BYTES]);
        if (b == 0 ? offset != first_block : offset <= at || offset - at > MAX_BLOCK_BYTES)
            return "its index is damaged";
        at = offset;
    }
    if (at > size) return "cut short";
    return nullptr;
}
