#include "book/write.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "book/rebel_board.h"

namespace {

// The one entry of each table that the start image uses and that is set last
// to give the start key: the white king on e1.
constexpr int E1_BOOK_INDEX = 41;
constexpr int ADJUSTED_ENTRY = BOOK_WHITE_KING * BOOK_BOARD_SIZE + E1_BOOK_INDEX;

struct TreeNode {
    int from;          // record squares, a1 = 0
    int to;
    int games;         // games that played this move here
    int wins;          // ... and were won by the side that played it
    int first_seen;    // order of first appearance, to keep ties stable
    std::vector<int> children;
};

std::vector<TreeNode> tree;   // node 0 is the initial position
int nodes_seen;

void write_node(int index, int position_games, bool last_sibling, const BookMakeOptions &options,
                std::vector<unsigned char> &out);

// Most played first; equal counts keep the order in which they first appeared.
void write_children(int index, const BookMakeOptions &options, std::vector<unsigned char> &out) {
    std::vector<int> order = tree[index].children;
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        if (tree[a].games != tree[b].games) return tree[a].games > tree[b].games;
        return tree[a].first_seen < tree[b].first_seen;
    });
    int position_games = 0;   // games that reached the position (a game may end there: not its own sum)
    for (int c : order) position_games += tree[c].games;
    for (size_t i = 0; i < order.size(); i++) write_node(order[i], position_games, i + 1 == order.size(), options, out);
}

void write_node(int index, int position_games, bool last_sibling, const BookMakeOptions &options,
                std::vector<unsigned char> &out) {
    const TreeNode &node = tree[index];
    int count = options.winners_only ? node.wins : node.games;
    bool selectable = count >= options.min_games && 100LL * node.games >= (long long)options.min_share * position_games;
    int byte0 = node.from;
    if (last_sibling) byte0 |= RECORD_LAST_ALTERNATIVE;
    if (node.children.empty()) byte0 |= RECORD_ENDS_LINE;
    // Only bit 7 marks a selectable move: a second byte of 0xFF could then
    // never meet the tournament book's second end test.
    int byte1 = node.to | (selectable ? RECORD_SELECTABLE_BIT : 0);
    out.push_back((unsigned char)byte0);
    out.push_back((unsigned char)byte1);
    write_children(index, options, out);
}

}  // namespace

void make_random_tables(uint32_t seed) {
    std::mt19937 generator(seed);
    for (uint32_t &word : random1) word = (uint32_t)generator();
    for (uint32_t &word : random2) word = (uint32_t)generator();
    random1[ADJUSTED_ENTRY] = 0;
    random2[ADJUSTED_ENTRY] = 0;
    BookKey without = book_start_image_key();
    random1[ADJUSTED_ENTRY] = without.key1 ^ START_KEY1;
    random2[ADJUSTED_ENTRY] = without.key2 ^ START_KEY2;
}

int write_random_table(const char *name, const uint32_t *table) {
    unsigned char bytes[RANDOM_TABLE_BYTES];
    for (int i = 0; i < RANDOM_TABLE_WORDS; i++)
        for (int b = 0; b < 4; b++) bytes[4 * i + b] = (unsigned char)(table[i] >> (8 * b));
    FILE *file = fopen(name, "wb");
    if (!file) return 0;
    bool ok = fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    ok = fclose(file) == 0 && ok;
    return ok;
}

void book_tree_clear() {
    tree.assign(1, TreeNode{0, 0, 0, 0, 0, {}});
    nodes_seen = 0;
}

int book_tree_add_move(int node, const Move &move, int games, int wins) {
    if (tree.empty()) book_tree_clear();
    int from = record_square_of_square(move.from);
    int to = record_square_of_square(move.to);
    int child = -1;
    for (int c : tree[node].children)
        if (tree[c].from == from && tree[c].to == to) child = c;
    if (child == -1) {
        child = (int)tree.size();
        tree.push_back(TreeNode{from, to, 0, 0, ++nodes_seen, {}});
        tree[node].children.push_back(child);
    }
    tree[child].games += games;
    tree[child].wins += wins;
    return child;
}

void book_tree_add_game(const Move *moves, int count, int winner) {
    int node = 0;
    for (int i = 0; i < count; i++) {
        int mover = i % 2 == 0 ? WHITE : BLACK;
        node = book_tree_add_move(node, moves[i], 1, winner == mover ? 1 : 0);
    }
}

int book_tree_lines() {
    int leaves = 0;
    for (size_t i = 1; i < tree.size(); i++) leaves += tree[i].children.empty();
    return leaves;
}

int book_tree_moves() { return tree.empty() ? 0 : (int)tree.size() - 1; }

std::vector<unsigned char> book_tree_records(const BookMakeOptions &options) {
    if (tree.empty()) book_tree_clear();
    std::vector<unsigned char> out;
    write_children(0, options, out);   // the root, the initial position, has no record of its own
    out.push_back(BOOK_END_BYTE);
    out.push_back(BOOK_END_BYTE);
    return out;
}

int write_book_file(const char *name, const BookMakeOptions &options) {
    std::vector<unsigned char> bytes = book_tree_records(options);
    FILE *file = fopen(name, "wb");
    if (!file) return 0;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = fclose(file) == 0 && ok;
    return ok;
}
