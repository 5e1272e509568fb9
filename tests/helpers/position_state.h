// Every variable of the position, captured and compared as one value, for
// tests that check make/unmake restore the position exactly.
#pragma once

#include <cstring>
#include <string>

#include "board/position.h"

// The variables are those of POSITION_COPY_FIELDS, the position's one list of
// them, so that a variable added to the position is checked here too; beside
// them the game's computer_side, and the first history_count records of the
// game history.
struct SavedPosition {
#define SAVED_POSITION_DECLARE(type, name, dims) type name dims;
    POSITION_COPY_FIELDS(SAVED_POSITION_DECLARE)
#undef SAVED_POSITION_DECLARE
    int computer_side;
    HistoryRecord records[GAME_HISTORY_SIZE];   // the first history_count records
};

inline void capture_state(SavedPosition &s) {
    memset(&s, 0, sizeof s);
#define SAVED_POSITION_CAPTURE(type, name, dims)                               \
    static_assert(sizeof s.name == sizeof name, #name " is captured whole"); \
    memcpy(&s.name, &name, sizeof name);
    POSITION_COPY_FIELDS(SAVED_POSITION_CAPTURE)
#undef SAVED_POSITION_CAPTURE
    s.computer_side = computer_side;
    memcpy(s.records, game_history, sizeof(HistoryRecord) * size_t(history_count));
}

// Empty when equal, else the name of the first variable that differs.
inline std::string state_difference(const SavedPosition &a, const SavedPosition &b) {
#define SAVED_POSITION_SAME(type, name, dims) \
    if (memcmp(&a.name, &b.name, sizeof a.name) != 0) return #name;
    POSITION_COPY_FIELDS(SAVED_POSITION_SAME)
#undef SAVED_POSITION_SAME
    if (a.computer_side != b.computer_side) return "computer_side";
    if (memcmp(a.records, b.records, sizeof(HistoryRecord) * size_t(a.history_count)) != 0) return "game_history";
    return "";
}

// Row 0 is the eighth rank: a8 is 0, e4 is 4 + 8 * 4 = 36 and h1 is 63.
inline int sq_of(const char *name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

inline Move mv(const char *from, const char *to, int type = MOVE_NORMAL) { return Move{sq_of(from), sq_of(to), type, 0}; }
