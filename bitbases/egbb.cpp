#include "bitbases/egbb.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/base/file.h"
#include "board/base/text.h"
#include "board/base/units.h"
#include "board/position.h"

char egbb_path[EGBB_PATH_SIZE] = "./egbb/";
int egbb_men = 5;
int egbb_cache_size = 32;   // megabytes

int bitbases_available;        // 1 when the library is loaded and both entry points were found
int bitbase_load_type;         // how freely the search probes: 1 once loaded
egbb_probe_fn probe_bitbase;   // probe_egbb_5men of the loaded library, or nullptr
void *egbb_handle;             // the dynamic loader's handle of the library, or nullptr
char egbb_tables_path[EGBB_PATH_SIZE];   // where the library looks for its tables; empty: egbb_path
std::atomic<int64_t> bitbase_hits;   // probes answered, for the interface's figures

namespace {

constexpr char LIBRARY_FILE[] = "egbbso.so";
constexpr char LOAD_ENTRY[] = "load_egbb_5men";
constexpr char PROBE_ENTRY[] = "probe_egbb_5men";
constexpr char REPORT_ENTRY[] = "egbb_damaged_tables";   // a library may lack it
constexpr int LOAD_OPTION = 1;
constexpr int LOAD_TYPE = 1;
constexpr int FLIP_RANKS = 56;   // the library counts squares from a1 = 0 up to h8 = 63
constexpr unsigned char NATIVE_ELF_CLASS = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
egbb_load_fn load_entry;   // load_egbb_5men of the loaded library, or nullptr
using egbb_report_fn = const char *(*)();
egbb_report_fn report_entry;   // egbb_damaged_tables of the loaded library, or nullptr
constexpr unsigned char NATIVE_ELF_DATA = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// The library's piece codes, [colour][piece]: queen, rook, bishop, knight, pawn
// are 2..6 for White and 8..12 for Black; kings go in their own arguments.
constexpr int LIBRARY_PIECE[2][6] = {
    {12, 11, 10, 9, 8, 0},   // BLACK: pawn, knight, bishop, rook, queen, king
    {6, 5, 4, 3, 2, 0},      // WHITE
};

// One line for each table the library has left out as damaged since it was
// last asked: "NAME<tab>REASON" from the library.
void report_damaged_tables() {
    if (!report_entry) return;
    const char *text = report_entry();
    while (text && *text) {
        const char *end = strchr(text, '\n');
        const std::string line(text, end ? size_t(end - text) : strlen(text));
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            printf("Damaged bitbase table left out: %s (%s)\n", one_line_text(line.substr(0, tab).c_str()).c_str(),
                   one_line_text(line.substr(tab + 1).c_str()).c_str());
        text = end ? end + 1 : nullptr;
    }
}

// The library passes over a tables folder whose name is too long for it.
void report_long_folder() {
    const char *folder = bitbase_tables_folder();
    if (strlen(folder) > size_t(BITBASE_TABLES_FOLDER_MAX))
        printf("Bitbase tables folder %s not read: its name is longer than %d characters.\n",
               one_line_text(folder).c_str(), BITBASE_TABLES_FOLDER_MAX);
}

void report_not_loaded() {
    printf("EgbbProbe not Loaded!\n");
    bitbases_available = 0;
}

// The library takes its cache in bytes, as an int.
int clamped_megabytes(int megabytes) {
    if (megabytes < 0) return 0;
    return megabytes > INT_MAX / BYTES_PER_MEGABYTE ? INT_MAX / BYTES_PER_MEGABYTE : megabytes;
}

int cache_bytes() { return clamped_megabytes(egbb_cache_size) * BYTES_PER_MEGABYTE; }

}  // namespace

bool shared_library_is_sound(const char *name) {
    int fd = open_regular_fd(name);
    if (fd < 0) return false;
    struct stat st;
    bool sound = fstat(fd, &st) == 0;
    const uint64_t size = sound ? uint64_t(st.st_size) : 0;
    ElfW(Ehdr) header;
    sound = sound && pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header) &&
            memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == NATIVE_ELF_CLASS &&
            header.e_ident[EI_DATA] == NATIVE_ELF_DATA && header.e_type == ET_DYN &&
            header.e_phentsize == sizeof(ElfW(Phdr)) && header.e_phnum > 0 && header.e_phoff <= size &&
            uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)) <= size - header.e_phoff;
    for (int i = 0; sound && i < header.e_phnum; i++) {
        ElfW(Phdr) segment;
        const off_t at = off_t(header.e_phoff + uint64_t(i) * sizeof segment);
        sound = pread(fd, &segment, sizeof segment, at) == ssize_t(sizeof segment) &&
                (segment.p_type != PT_LOAD ||
                 (segment.p_offset <= size && segment.p_filesz <= size - segment.p_offset));
    }
    close(fd);
    return sound;
}

void load_bitbases() {
    if (egbb_handle) return;   // already open: the library keeps its tables

    char name[EGBB_PATH_SIZE + sizeof LIBRARY_FILE];
    int length = snprintf(name, sizeof name, "%s%s", egbb_path, LIBRARY_FILE);
    if (length < 0 || length >= int(sizeof name)) {   // never open a name cut short
        report_not_loaded();
        return;
    }

    void *handle = shared_library_is_sound(name) ? dlopen(name, RTLD_LAZY) : nullptr;
    if (!handle) {
        report_not_loaded();
        return;
    }
    auto load = reinterpret_cast<egbb_load_fn>(dlsym(handle, LOAD_ENTRY));
    auto probe = reinterpret_cast<egbb_probe_fn>(dlsym(handle, PROBE_ENTRY));
    if (!load || !probe) {   // a library that lacks either entry is no bitbase library
        dlclose(handle);
        report_not_loaded();
        return;
    }

    egbb_handle = handle;
    bitbase_load_type = LOAD_TYPE;
    probe_bitbase = probe;
    load_entry = load;
    report_entry = reinterpret_cast<egbb_report_fn>(dlsym(handle, REPORT_ENTRY));
    load(bitbase_tables_folder(), cache_bytes(), LOAD_OPTION);
    bitbases_available = 1;
    report_long_folder();
    report_damaged_tables();
}

void unload_bitbases() {
    if (bitbases_available && egbb_handle) {
        if (dlclose(egbb_handle) != 0) printf("Can't unload bitbases");
    }
    egbb_handle = nullptr;
    probe_bitbase = nullptr;
    load_entry = nullptr;
    report_entry = nullptr;
    bitbases_available = 0;
}

const char *bitbase_tables_folder() { return egbb_tables_path[0] ? egbb_tables_path : egbb_path; }

void restart_bitbases() {
    if (!bitbases_available || !load_entry) return;
    load_entry(bitbase_tables_folder(), cache_bytes(), LOAD_OPTION);
    report_damaged_tables();
}

void set_bitbase_cache_mb(int megabytes) { egbb_cache_size = clamped_megabytes(megabytes); }

int probe_bitbase_position() {
    if (!bitbases_available || !probe_bitbase) return BITBASE_NO_INFO;
    int men = white_pawns + white_knights + white_bishops + white_rooks + white_queens + black_pawns +
              black_knights + black_bishops + black_rooks + black_queens;
    if (men > BITBASE_MAX_PIECES) return BITBASE_NO_INFO;

    // Empty slots stay 0/0; the men are listed in board order, a8 first.
    int codes[BITBASE_MAX_PIECES] = {0, 0, 0};
    int squares[BITBASE_MAX_PIECES] = {0, 0, 0};
    int found = 0;
    for (int sq = 0; sq < 64 && found < men; sq++) {
        if (piece[sq] == EMPTY || piece[sq] == KING) continue;
        codes[found] = LIBRARY_PIECE[colour[sq]][piece[sq]];
        squares[found] = sq ^ FLIP_RANKS;
        found++;
    }
    const int result = probe_bitbase(1 - side, white_king_sq ^ FLIP_RANKS, black_king_sq ^ FLIP_RANKS, codes[0],
                                     squares[0], codes[1], squares[1], codes[2], squares[2]);
    if (result != BITBASE_NO_INFO) bitbase_hits.fetch_add(1, std::memory_order_relaxed);
    return result;
}
