/*
 * Takes the position options out of a command line and sets up the position the remaining words
 * spell. tool_setup_position takes the options first, because the variant has to be in place
 * before set_up_new_game reads the text.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "board/variant.h"
#include "frontend/config.h"
#include "frontend/game.h"
#include "tools/tool.h"

void tool_take_position_options(int &argc, char **argv) {
    int kept = 0;
    for (int i = 0; i < argc; i++) {
        bool variant = strcmp(argv[i], "--variant") == 0;
        bool gui_option = strcmp(argv[i], "--gui") == 0;
        // An option with no value after it is kept as an ordinary word; of repeated options the
        // last wins.
        if ((variant || gui_option) && i + 1 < argc) {
            if (variant) set_variant_name(argv[i + 1]);
            else snprintf(gui, sizeof gui, "%s", argv[i + 1]);
            i++;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

int tool_setup_position(int &argc, char **argv, int first) {
    tool_take_position_options(argc, argv);
    std::string text;
    for (int i = first; i < argc; i++) {
        if (!text.empty()) text += ' ';
        text += argv[i];
    }
    if (text.empty()) {
        fprintf(stderr, "kestrun-tool: no position given\n");
        return 0;
    }
    if (!set_up_new_game(text.c_str())) {
        fprintf(stderr, "kestrun-tool: not a legal position: %s\n", text.c_str());
        return 0;
    }
    return 1;
}
