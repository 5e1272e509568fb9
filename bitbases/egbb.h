// The outside endgame bitbase library, loaded at run time.
#pragma once

#include <atomic>
#include <cstdint>

#include "bitbases/scores.h"
#include "board/base/file.h"

constexpr int BITBASE_MAX_PIECES = 3;   // men besides the two kings the probe can take

using egbb_probe_fn = int (*)(int player, int white_king, int black_king, int piece1, int square1, int piece2,
                              int square2, int piece3, int square3);
using egbb_load_fn = int (*)(const char *path, int cache_bytes, int load_option);

// The bitbases' settings: the library's folder (with its separator; up to
// EGBB_PATH_SIZE - 1 characters), the most men the search probes with, and
// the library's cache in megabytes (handed over in bytes).
constexpr int EGBB_PATH_SIZE = FILE_NAME_SIZE;
extern char egbb_path[EGBB_PATH_SIZE];
extern int egbb_men;
extern int egbb_cache_size;

extern int bitbases_available;
extern int bitbase_load_type;
extern egbb_probe_fn probe_bitbase;
extern void *egbb_handle;
// Probes the library answered (win, loss or draw), counted over all threads;
// the root search resets it.
extern std::atomic<int64_t> bitbase_hits;

// The folder handed to the library as the place of its tables; empty means
// egbb_path, the folder of the library itself.
extern char egbb_tables_path[EGBB_PATH_SIZE];
const char *bitbase_tables_folder();

// Whether a shared library file can be handed to the dynamic loader, which
// maps its segments as its headers say and dies (a bus error) touching a
// page past the end of a file cut short: a regular file, an ELF header of
// this machine's class and byte order, and program headers and loadable
// segments that lie within the file. A FIFO in the library's place is never
// waited on.
bool shared_library_is_sound(const char *name);

// Opens egbb_path + "egbbso.so" and hands it the path and the cache size.
// Prints "EgbbProbe not Loaded!" when the library or an entry point is missing.
void load_bitbases();
// Closes the library if it is open; prints "Can't unload bitbases" on failure.
void unload_bitbases();

// Hands the loaded library its tables folder and cache size again (after
// either has changed); nothing when no library is loaded.
void restart_bitbases();
// The library's cache in megabytes, from now on (restart_bitbases applies it
// to a loaded library).
void set_bitbase_cache_mb(int megabytes);

// Probes the current position: the side to move, both kings and at most three
// other men. BITBASE_NO_INFO when the library is not loaded, the position has
// more men, or the library knows nothing.
int probe_bitbase_position();
