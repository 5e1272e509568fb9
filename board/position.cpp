#include "board/position.h"

#include <cstring>

thread_local int colour[64];          // WHITE, BLACK or EMPTY per square
thread_local int piece[64];           // piece code per square, EMPTY when none
thread_local uint64_t men_bits[2][6];
thread_local uint64_t colour_bits[2];

thread_local int side;                               // side to move
thread_local int white_king_sq, black_king_sq;
thread_local int white_pawns, white_knights, white_bishops, white_rooks, white_queens;
thread_local int black_pawns, black_knights, black_bishops, black_rooks, black_queens;
thread_local int white_piece_material, black_piece_material;   // knights, bishops, rooks and queens at their values
thread_local int white_pawn_material, black_pawn_material;     // PAWN_VALUE per pawn
thread_local int castle_rights;                      // bits WHITE_KINGSIDE .. BLACK_QUEENSIDE
thread_local int white_qrook_sq, white_krook_sq, black_qrook_sq, black_krook_sq;   // castling rooks
thread_local int ep_square;                          // square a pawn just passed over with a double step, or -1
thread_local int fifty_count;                        // half-moves since the last capture or pawn move
thread_local int ply;                                // moves made since the root of the search
thread_local uint64_t hash_key;
thread_local uint64_t pawn_key;
thread_local HistoryRecord game_history[GAME_HISTORY_SIZE];   // one record per move since the last setup
thread_local int history_count;
int computer_side;                      // the side the engine plays, or EMPTY (force mode)

// Every move ANDs the rights with the masks of its from and to squares, so a
// king or rook that moves, or a rook that is taken, loses its rights.
// Setup rewrites the table for the position's own king and rook squares.
thread_local int castle_mask[64] = {
     7, 15, 15, 15,  3, 15, 15, 11,   // rank 8
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    13, 15, 15, 15, 12, 15, 15, 14,   // rank 1
};

int piece_value[7] = {PAWN_VALUE, KNIGHT_VALUE, BISHOP_VALUE, ROOK_VALUE, QUEEN_VALUE, KING_VALUE, 0};
int distance[64][64];                   // king steps between two squares

uint64_t zobrist_piece[2][6][64];
uint64_t zobrist_side[2];
uint64_t zobrist_ep[64];
uint64_t zobrist_castle[16];

// Additive lagged-Fibonacci generator, lags 24 and 55, with a fixed seed so
// that the keys are the same on every run.
static const uint32_t KEY_SEEDS[55] = {
    1410651636u, 3012776752u, 3497475623u, 2892145026u, 1571949714u,
    3253082284u, 3489895018u, 387949491u,  2597396737u, 1981903553u,
    3160251843u, 129444464u,  1851443344u, 4156445905u, 224604922u,
    1455067070u, 3953493484u, 1460937157u, 2528362617u, 317430674u,
    3229354360u, 117491133u,  832845075u,  1961600170u, 1321557429u,
    747750121u,  545747446u,  810476036u,  503334515u,  4088144633u,
    2824216555u, 3738252341u, 3493754131u, 3672533954u, 29494241u,
    1180928407u, 4213624418u, 33062851u,   3221315737u, 1145213552u,
    2957984897u, 4078668503u, 2262661702u, 65478801u,   2527208841u,
    1960622036u, 315685891u,  1196037864u, 804614524u,  1421733266u,
    2017105031u, 3882325900u, 810735053u,  384606609u,  2393861397u,
};

static uint32_t random_state[55];
static int random_j, random_k;

static void seed_random32() {
    memcpy(random_state, KEY_SEEDS, sizeof random_state);
    random_j = 23;
    random_k = 54;
}

static uint32_t random32() {
    random_state[random_k] += random_state[random_j];
    uint32_t value = random_state[random_k];
    if (--random_j < 0) random_j = 54;
    if (--random_k < 0) random_k = 54;
    return value;
}

static uint64_t random64() {
    uint64_t high = random32();
    uint64_t low = random32();
    return (high << 32) | low;
}

void fill_key_tables() {
    seed_random32();
    for (int c = 0; c < 2; c++)
        for (int p = 0; p < 6; p++)
            for (int sq = 0; sq < 64; sq++) zobrist_piece[c][p][sq] = random64();
    zobrist_side[WHITE] = random64();
    zobrist_side[BLACK] = random64();
    for (int sq = 0; sq < 64; sq++) zobrist_ep[sq] = random64();
    for (int r = 0; r < 16; r++) zobrist_castle[r] = random64();
}

uint64_t compute_hash_key() {
    uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++)
        if (piece[sq] != EMPTY) key ^= zobrist_piece[colour[sq]][piece[sq]][sq];
    key ^= zobrist_side[side];
    if (ep_square != -1) key ^= zobrist_ep[ep_square];
    key ^= zobrist_castle[castle_rights];
    return key;
}

uint64_t compute_pawn_key() {
    constexpr uint64_t PAWN_KEY_SEED = 0x6A09E667F3BCC909ull;
    uint64_t key = PAWN_KEY_SEED;
    for (int sq = 0; sq < 64; sq++)
        if (piece[sq] == PAWN) key ^= zobrist_piece[colour[sq]][PAWN][sq];
    return key;
}

void fill_distance_table() {
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            int rows = row_of(a) - row_of(b);
            int files = file_of(a) - file_of(b);
            if (rows < 0) rows = -rows;
            if (files < 0) files = -files;
            distance[a][b] = rows > files ? rows : files;
        }
}

void fill_bitboards() {
    memset(men_bits, 0, sizeof men_bits);
    memset(colour_bits, 0, sizeof colour_bits);
    for (int sq = 0; sq < 64; sq++) {
        const int c = colour[sq], p = piece[sq];
        if ((c != WHITE && c != BLACK) || p < PAWN || p > KING) continue;
        men_bits[c][p] |= uint64_t(1) << sq;
        colour_bits[c] |= uint64_t(1) << sq;
    }
}

// A field and its variable have one type and one size: a scalar or an array
// is copied whole by its bytes.
#define POSITION_COPY_OUT(type, name, dims)                                                                 \
    static_assert(sizeof to.name == sizeof name, #name " is copied whole");                              \
    memcpy(&to.name, &name, sizeof name);
#define POSITION_COPY_IN(type, name, dims) memcpy(&name, &from.name, sizeof name);

void copy_position(PositionCopy &to) {
    POSITION_COPY_FIELDS(POSITION_COPY_OUT)
    memcpy(to.game_history, game_history, sizeof(HistoryRecord) * size_t(history_count));
}

void set_position(const PositionCopy &from) {
    POSITION_COPY_FIELDS(POSITION_COPY_IN)
    memcpy(game_history, from.game_history, sizeof(HistoryRecord) * size_t(history_count));
}

#undef POSITION_COPY_OUT
#undef POSITION_COPY_IN

bool board_is_consistent() {
    uint64_t sets[2][6], sides[2];
    memcpy(sets, men_bits, sizeof sets);
    memcpy(sides, colour_bits, sizeof sides);
    fill_bitboards();
    const bool sets_ok = memcmp(sets, men_bits, sizeof sets) == 0 && memcmp(sides, colour_bits, sizeof sides) == 0;
    memcpy(men_bits, sets, sizeof sets);
    memcpy(colour_bits, sides, sizeof sides);
    if (!sets_ok) return false;
    int counts[2][6] = {};
    for (int sq = 0; sq < 64; sq++) {
        bool empty_colour = colour[sq] == EMPTY;
        bool empty_piece = piece[sq] == EMPTY;
        if (empty_colour != empty_piece) return false;
        if (empty_piece) continue;
        if (colour[sq] != WHITE && colour[sq] != BLACK) return false;
        if (piece[sq] < PAWN || piece[sq] > KING) return false;
        counts[colour[sq]][piece[sq]]++;
        if (piece[sq] == KING) {
            int expected = colour[sq] == WHITE ? white_king_sq : black_king_sq;
            if (expected != sq) return false;
        }
    }
    if (counts[WHITE][KING] != 1 || counts[BLACK][KING] != 1) return false;
    for (int c = 0; c < 2; c++)
        for (int p = PAWN; p <= QUEEN; p++)
            if (*piece_counter(c, p) != counts[c][p]) return false;
    int wpm = white_piece_material, bpm = black_piece_material;
    int wpa = white_pawn_material, bpa = black_pawn_material;
    update_material();
    bool material_ok = wpm == white_piece_material && bpm == black_piece_material &&
                       wpa == white_pawn_material && bpa == black_pawn_material;
    white_piece_material = wpm;
    black_piece_material = bpm;
    white_pawn_material = wpa;
    black_pawn_material = bpa;
    if (!material_ok) return false;
    if (side != WHITE && side != BLACK) return false;
    if (castle_rights < 0 || castle_rights > ALL_CASTLE_RIGHTS) return false;
    if (ep_square < -1 || ep_square > 63) return false;
    if (history_count < 0 || history_count > GAME_HISTORY_SIZE) return false;
    return hash_key == compute_hash_key() && pawn_key == compute_pawn_key();
}
