// kestrun-tool: what engine authors and testers need besides the engine itself.
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "eval/cache.h"
#include "frontend/config.h"
#include "search/tt.h"
#include "tools/tool.h"

namespace {

// One command: main compares word with argv[1] as a whole, without abbreviations, hands run the
// arguments after it, and exits with what run returns.
struct ToolCommand {
    const char *word;
    int (*run)(int argc, char **argv);
    const char *usage;
};

const ToolCommand COMMANDS[] = {
    {"perft", tool_perft, "perft DEPTH FEN        leaf counts for depths 1 to DEPTH"},
    {"divide", tool_divide, "divide DEPTH FEN       count under each root move, and the total"},
    {"moves", tool_moves, "moves FEN              generated moves in order: FROMTO TYPE SCORE"},
    {"key", tool_key, "key FEN                hash key as 16 hex digits"},
    {"eval", tool_eval, "eval FEN               the evaluation, term group by term group"},
    {"book", tool_book, "book SUBCOMMAND ...    make, check and list Rebel books"},
    {"search", tool_search, "search DEPTH FEN       fixed-depth search with the default tables: thinking lines, nodes, ms"},
    {"syzygy", tool_syzygy, "syzygy [--path DIR] [--batch] FEN  the Syzygy tables' WDL, DTZ and the moves that keep the result"},
};

int usage() {
    fprintf(stderr, "usage: kestrun-tool COMMAND [--variant normal|fischerandom|nocastle] [--gui arena|winboard|chessgui] ...\n");
    for (const ToolCommand &c : COMMANDS) fprintf(stderr, "  %s\n", c.usage);
    // Status 2 marks a bad command line, unlike the 1 main returns when memory runs out.
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    // the position options may also come before the command word
    int rest = argc - 1;
    // argv + 1 leaves the program name out, so rest is one less than argc. With --variant nocastle
    // perft 3 FEN, rest falls from 5 to 3, argc becomes 4 and argv[1] is perft.
    tool_take_position_options(rest, argv + 1);
    argc = rest + 1;
    if (argc < 2) return usage();
    fill_key_tables();
    // Both tables get size 1 whatever the command; tool_search sets them to the engine's default
    // sizes itself.
    if (!tt_resize(1) || !ecache_resize(1)) {
        fprintf(stderr, "Out of memory allocating hash or evalcache.\n");
        return 1;
    }
    for (const ToolCommand &c : COMMANDS)
        if (strcmp(argv[1], c.word) == 0) return c.run(argc - 2, argv + 2);
    return usage();
}
