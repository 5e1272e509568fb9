/*
 * Splits PGN text into games of tags and move words, and turns one such word into a move of the
 * current position. After start_pgn_reader, each call of next_pgn_game consumes one game and
 * leaves the reader where the next begins. Parsing does not touch the board, so a word stays
 * unchecked until move_from_san looks it up among the generated moves. A game's words must
 * therefore be resolved in order, each move made before the next is looked up.
 */
#include "book/pgn.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "board/movegen.h"
#include "board/moves.h"

namespace {

// Ends before the move counters, so a FEN matches whatever its half-move and full-move numbers
// are.
constexpr const char *STANDARD_START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char *STANDARD_VARIANTS[] = {"standard", "chess", "normal"};
constexpr int MAX_SAN = 32;

// Characters that end a move token besides white space.
bool is_delimiter(char c) { return strchr("{}()[];", c) != nullptr; }

bool is_result(const std::string &t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

char peek(const PgnReader &r) { return r.pos < r.text->size() ? (*r.text)[r.pos] : '\0'; }

// The reader advances only here, which keeps the line count right: a newline is counted as it is
// consumed.
char take(PgnReader &r) {
    char c = peek(r);
    if (c == '\n') r.line++;
    if (r.pos < r.text->size()) r.pos++;
    return c;
}

bool at_end(const PgnReader &r) { return r.pos >= r.text->size(); }

// Consumes the end character too; if it is missing, the rest of the text is consumed.
void skip_to(PgnReader &r, char end) {
    while (!at_end(r) && take(r) != end) {
    }
}

// A variation, with any variations and comments inside it.
void skip_variation(PgnReader &r) {
    // The caller has already taken the opening parenthesis. Comments are skipped whole, so a
    // parenthesis inside one does not change the depth.
    int depth = 1;
    while (!at_end(r) && depth > 0) {
        char c = take(r);
        if (c == '(') depth++;
        else if (c == ')') depth--;
        else if (c == '{') skip_to(r, '}');
        else if (c == ';') skip_to(r, '\n');
    }
}

// [Name "value"], with \" and \\ inside the value.
void read_tag(PgnReader &r, PgnGame &game) {
    std::string name, value;
    while (!at_end(r) && isspace((unsigned char)peek(r))) take(r);
    while (!at_end(r) && !isspace((unsigned char)peek(r)) && peek(r) != '"' && peek(r) != ']') name += take(r);
    while (!at_end(r) && peek(r) != '"' && peek(r) != ']') take(r);
    if (peek(r) == '"') {
        take(r);
        while (!at_end(r) && peek(r) != '"') {
            char c = take(r);
            if (c == '\\' && !at_end(r)) c = take(r);
            if (c == '\n') break;   // an unclosed value ends with its line
            value += c;
        }
        if (peek(r) == '"') take(r);
    }
    while (!at_end(r) && peek(r) != ']' && peek(r) != '\n') take(r);
    if (peek(r) == ']') take(r);
    // Tag names match in any case; other tags are dropped, and a repeated tag overwrites the
    // earlier value.
    if (strcasecmp(name.c_str(), "FEN") == 0) game.fen = value;
    else if (strcasecmp(name.c_str(), "Variant") == 0) game.variant = value;
    else if (strcasecmp(name.c_str(), "Result") == 0) game.result = value;
}

int promotion_type(char letter) {
    switch (toupper((unsigned char)letter)) {
    case 'Q': return MOVE_PROMO_Q;
    case 'R': return MOVE_PROMO_R;
    case 'B': return MOVE_PROMO_B;
    case 'N': return MOVE_PROMO_N;
    default: return 0;
    }
}

int piece_of_letter(char letter) {
    switch (letter) {
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'Q': return QUEEN;
    case 'K': return KING;
    default: return EMPTY;
    }
}

}  // namespace

void start_pgn_reader(PgnReader &reader, const std::string &text) {
    // Only the address is kept, so the text must outlive the reader.
    reader.text = &text;
    reader.pos = 0;
    reader.line = 1;
}

int next_pgn_game(PgnReader &r, PgnGame &game) {
    game = PgnGame();
    bool started = false;      // anything of this game seen
    bool in_moves = false;     // its movetext has begun
    while (!at_end(r)) {
        char c = peek(r);
        if (isspace((unsigned char)c)) {
            take(r);
            continue;
        }
        if (!started) game.first_line = r.line;
        if (c == '[') {
            // The bracket is left unread for the next call to start on.
            if (in_moves) return 1;   // the next game's tags: this one had no result
            take(r);
            started = true;
            read_tag(r, game);
            continue;
        }
        started = true;
        take(r);
        if (c == '{') {
            skip_to(r, '}');
        } else if (c == ';') {
            skip_to(r, '\n');
        } else if (c == '%' ) {
            skip_to(r, '\n');
        } else if (c == '(') {
            skip_variation(r);
        } else if (c == ')' || c == '}' || c == ']') {
            // stray closing mark: ignored
        } else if (c == '$') {
            while (isdigit((unsigned char)peek(r))) take(r);
        } else {
            std::string token(1, c);
            while (!at_end(r) && !isspace((unsigned char)peek(r)) && !is_delimiter(peek(r))) token += take(r);
            in_moves = true;
            if (is_result(token)) {
                // A Result tag that names an outcome wins over the token: tag 1-0 with a closing *
                // stays 1-0.
                if (game.result.empty() || game.result == "*") game.result = token;
                return 1;
            }
            // move numbers ("12." "12..." or run together as "12.e4")
            size_t i = 0;
            while (i < token.size() && isdigit((unsigned char)token[i])) i++;
            if (i > 0) {
                size_t dots = i;
                while (dots < token.size() && token[dots] == '.') dots++;
                // Castling written with zeros comes here: 0-0-0 has one leading digit and no dot,
                // so it is kept whole.
                if (dots == i && dots < token.size()) {
                    game.moves.push_back(token);   // no dots: not a move number, keep it as is
                    continue;
                }
                // 12.e4 has i = 2 and dots = 3, leaving e4; 12... and a bare 12 leave nothing and
                // add no move.
                token = token.substr(dots);
            }
            while (!token.empty() && token[0] == '.') token.erase(0, 1);
            if (!token.empty()) game.moves.push_back(token);
        }
    }
    return started;
}

int pgn_winner(const std::string &result) {
    if (result == "1-0") return WHITE;
    if (result == "0-1") return BLACK;
    // Draws, unfinished games and unknown words all give EMPTY, which is neither colour code.
    return EMPTY;
}

bool pgn_standard_start(const PgnGame &game, std::string &why_not) {
    if (!game.variant.empty()) {
        bool standard = false;
        for (const char *v : STANDARD_VARIANTS) standard = standard || strcasecmp(game.variant.c_str(), v) == 0;
        if (!standard) {
            why_not = "variant " + game.variant;
            return false;
        }
    }
    if (!game.fen.empty() && game.fen.compare(0, strlen(STANDARD_START_FEN), STANDARD_START_FEN) != 0) {
        why_not = "starts from " + game.fen;
        return false;
    }
    return true;
}

int move_from_san(const char *text, Move *move) {
    char san[MAX_SAN];
    size_t n = 0;
    // Check, mate and annotation marks are dropped, so Qxf7#! is read as Qxf7.
    for (const char *p = text; *p && n + 1 < sizeof san; p++)
        if (!strchr("+#!?", *p)) san[n++] = *p;
    san[n] = '\0';
    if (n < 2) return 0;

    Move list[MAX_MOVES];
    int count = generate_moves(list);

    // castling, also written with zeros
    bool long_castle = strcmp(san, "O-O-O") == 0 || strcmp(san, "0-0-0") == 0;
    bool short_castle = strcmp(san, "O-O") == 0 || strcmp(san, "0-0") == 0;
    if (long_castle || short_castle) {
        // The king's destination: g1 or c1 for White, g8 or c8 for Black. Matching on it also
        // finds a Chess960 castle, whatever square the king starts from.
        int to = side == WHITE ? (short_castle ? 62 : 58) : (short_castle ? 6 : 2);
        for (int i = 0; i < count; i++)
            if (list[i].type == MOVE_CASTLE && list[i].to == to && try_move(list[i])) {
                *move = list[i];
                return 1;
            }
        return 0;
    }

    // Only upper case names a piece: Bc3 is a bishop move, bxc3 a pawn move from the b-file.
    int kind = piece_of_letter(san[0]);
    const char *p = kind == EMPTY ? san : san + 1;
    if (kind == EMPTY) kind = PAWN;
    // promotion: "=Q" or a bare letter after the destination
    int promotion = 0;
    size_t len = strlen(p);
    char body[MAX_SAN];
    snprintf(body, sizeof body, "%s", p);
    if (len >= 2 && body[len - 2] == '=') {
        promotion = promotion_type(body[len - 1]);
        if (!promotion) return 0;
        // Cutting the suffix leaves the destination as the last two characters: exd8=Q becomes
        // exd8.
        body[len -= 2] = '\0';
    } else if (len >= 3 && kind == PAWN && promotion_type(body[len - 1]) && isdigit((unsigned char)body[len - 2])) {
        promotion = promotion_type(body[len - 1]);
        body[len -= 1] = '\0';
    }
    // the destination is the last square; before it may stand a file, a rank, or both, and 'x'
    if (len < 2) return 0;
    int to = square_from_text(body + len - 2);
    if (to < 0) return 0;
    int from_file = -1, from_rank_row = -1;
    for (size_t i = 0; i + 2 < len; i++) {
        // For Nbd7 the body is bd7: d7 is the destination and b gives from_file 1. R1e2 gives
        // from_rank_row '8' - '1' = 7, the first rank.
        char c = body[i];
        if (c >= 'a' && c <= 'h') from_file = c - 'a';
        else if (c >= '1' && c <= '8') from_rank_row = '8' - c;
        else if (c != 'x' && c != ':' && c != '-') return 0;
    }

    int found = 0;
    for (int i = 0; i < count; i++) {
        const Move &m = list[i];
        if (m.to != to || piece[m.from] != kind || m.type == MOVE_CASTLE) continue;
        if (from_file != -1 && file_of(m.from) != from_file) continue;
        if (from_rank_row != -1 && row_of(m.from) != from_rank_row) continue;
        // The promotion must agree both ways: a promoting move matches nothing when the text has
        // no piece letter, and a letter rules out ordinary moves.
        if (is_promotion(m.type) ? m.type != promotion : promotion != 0) continue;
        if (!try_move(m)) continue;
        // By now *move already holds the first match, so callers may use it only after a return of
        // 1.
        if (found++) return 0;   // ambiguous
        *move = m;
    }
    return found == 1;
}
