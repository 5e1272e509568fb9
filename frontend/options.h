// The engine's settings that a GUI may change while it runs, in one table
// that both drivers read: UCI lists them after "uci" and applies
// "setoption name N value V"; xboard announces them with feature option="..."
// and applies "option N=V". A new setting is one row of ENGINE_OPTIONS.
#pragma once

#include <cstddef>

#include "board/base/file.h"
#include "board/base/text.h"

enum OptionType {
    OPTION_SPIN,     // a whole number within min..max
    OPTION_CHECK,    // on or off (UCI true/false, xboard 1/0)
    OPTION_STRING,   // free text
    OPTION_FILE,     // a file name (xboard offers a file chooser; UCI shows a string)
    OPTION_FOLDER,   // a folder name (the same with a folder chooser)
    OPTION_BUTTON,   // an action without a value
};

// The protocols an option is offered in.
constexpr unsigned IN_UCI = 1;
constexpr unsigned IN_XBOARD = 2;
constexpr unsigned IN_BOTH = IN_UCI | IN_XBOARD;

constexpr int OPTION_TEXT_SIZE = 512;
constexpr const char *UCI_EMPTY_TEXT = "<empty>";   // how UCI writes an empty text

struct EngineOption {
    const char *name;
    OptionType type;
    unsigned protocols;
    int min, max;           // of a spin
    const char *unit;       // of a spin, in messages ("megabytes"), or nullptr
    int (*current)();       // spin and check: the value in force
    const char *(*current_text)();   // string, file and folder: the value in force
    // Applies a value that has been read and checked against the type (number
    // for spin and check, text for the others, nothing for a button; a text's
    // number is 1 when UCI's <empty> gave the empty text). Returns
    // false, with the reason in `reason`, when the value cannot be had; the old
    // setting then stays.
    bool (*set)(int number, const char *text, char *reason);
};

extern const EngineOption ENGINE_OPTIONS[];
extern const int ENGINE_OPTION_COUNT;

// The option of that name (letter case aside) offered in the protocol, or nullptr.
const EngineOption *find_option(const char *name, unsigned protocol);

// Reads `value` in the protocol's words for the option's type and applies it.
// Returns false with the reason (ready to follow "NAME VALUE: ") when the
// value does not parse or cannot be had; nothing changes then.
bool apply_option(const EngineOption &option, const char *value, unsigned protocol, char *reason);

// A word from the GUI, cut short for repeating it in a message.
const char *echo_word(const char *word);

// The settings only UCI offers: Ponder (the GUI may send go ponder),
// UCI_Chess960 (castling written as the king taking its own rook; the variant
// follows it) and UCI_AnalyseMode (the GUI analyses: the book stays shut).
// chess960_changes counts the settings of UCI_Chess960: a game set up before
// the last one is read anew, in the variant now in force.
extern int uci_ponder, uci_chess960, uci_analyse_mode;
extern int chess960_changes;

// MultiPV: the lines the GUI wants its searches to find and show.
extern int multi_pv;

// Milliseconds kept off every clock for the delays of the link to the GUI.
extern int move_overhead_ms;
constexpr int DEFAULT_MOVE_OVERHEAD_MS = 10;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

// ---- memory ----

// How `memory N` shares N megabytes out, for `threads` search threads.
struct MemorySplit {
    int hash_mb;           // transposition table
    int ecache_mb;         // evaluation cache of each thread
    int bitbase_cache_mb;  // the bitbase library's cache
};
constexpr int MIN_MEMORY_MB = 8;   // the smallest tables of one thread fit
MemorySplit split_memory(int total_mb, int threads);

// Sets every table to its share of N megabytes and remembers N, so that a
// change of thread count later keeps within it. False with the reason when N
// is outside MIN_MEMORY_MB .. what the machine has, or the memory cannot be
// had; every table then stays as it was.
bool set_memory(int total_mb, char *reason);
// The figure of the last set_memory, 0 when none.
extern int memory_limit_mb;

// Changes the number of search threads, keeping within the memory limit when
// one was set. False with the reason when the threads cannot be had.
bool change_threads(int threads, char *reason);

// The folder of the endgame tables, as egtpath and GaviotaTbPath give it: a
// folder that holds the bitbase library egbbso.so becomes the bitbase folder
// itself; any other existing folder is handed to the library as the place of
// its tables. False with the reason when the folder does not exist.
bool set_tables_folder(const char *folder, char *reason);
