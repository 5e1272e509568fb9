#include "board/moves.h"

#include "board/makemove.h"

bool try_move(const Move &m) {
    if (!make_move(m)) return false;
    unmake_move();
    return true;
}

int first_legal(const Move *list, int count) {
    for (int i = 0; i < count; i++)
        if (try_move(list[i])) return i;
    return -1;
}

// The generated list holds each move once: the first with the squares and
// type is the only one.
static int matching(const Move *list, int count, const Move &m) {
    for (int i = 0; i < count; i++)
        if (same_move(list[i], m)) return i;
    return -1;
}

int find_legal(const Move *list, int count, const Move &m) {
    const int i = matching(list, count, m);
    return i >= 0 && try_move(list[i]) ? i : -1;
}

int play_legal(const Move *list, int count, const Move &m) {
    const int i = matching(list, count, m);
    return i >= 0 && make_move(list[i]) ? i : -1;
}
