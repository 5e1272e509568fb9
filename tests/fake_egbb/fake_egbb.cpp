// A stand-in for the bitbase library: it remembers how it was called so the
// tests can check what the engine hands over, and answers with a chosen value
// for each side to move, so that a test can have the side to move win in one
// colour's positions and lose in the other's.
#include <cstring>

namespace {

struct FakeCalls {
    char load_path[1024];
    int load_cache_bytes;
    int load_option;
    int load_calls;
    int probe_args[9];   // player, white king, black king, then piece/square three times
    int probe_calls;
    int probe_result[2];   // by player: 0 White to move, 1 Black
};

FakeCalls calls = {{0}, 0, 0, 0, {0}, 0, {99999, 99999}};

}  // namespace

extern "C" {

int load_egbb_5men(const char *path, int cache_bytes, int load_option) {
    strncpy(calls.load_path, path ? path : "", sizeof calls.load_path - 1);
    calls.load_cache_bytes = cache_bytes;
    calls.load_option = load_option;
    calls.load_calls++;
    return 1;
}

#ifndef FAKE_EGBB_WITHOUT_PROBE
int probe_egbb_5men(int player, int white_king, int black_king, int piece1, int square1, int piece2, int square2,
                    int piece3, int square3) {
    int args[9] = {player, white_king, black_king, piece1, square1, piece2, square2, piece3, square3};
    memcpy(calls.probe_args, args, sizeof args);
    calls.probe_calls++;
    return calls.probe_result[player == 1 ? 1 : 0];
}
#endif

// The tests reach these through the dynamic loader on the handle the engine opened.
const char *fake_egbb_load_path() { return calls.load_path; }
int fake_egbb_load_cache_bytes() { return calls.load_cache_bytes; }
int fake_egbb_load_option() { return calls.load_option; }
int fake_egbb_load_calls() { return calls.load_calls; }
const int *fake_egbb_probe_args() { return calls.probe_args; }
int fake_egbb_probe_calls() { return calls.probe_calls; }
void fake_egbb_set_probe_result(int result) { calls.probe_result[0] = calls.probe_result[1] = result; }
void fake_egbb_set_probe_results(int white_to_move, int black_to_move) {
    calls.probe_result[0] = white_to_move;
    calls.probe_result[1] = black_to_move;
}
}
