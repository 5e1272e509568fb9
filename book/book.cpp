#include "book/book.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "book/load.h"
#include "book/polyglot.h"
#include "book/probe.h"

char ownbook[BOOK_SETTING_SIZE] = "on";
int own_book;
char mainbook_name[BOOK_SETTING_SIZE];
char tourbook_name[BOOK_SETTING_SIZE];
char polyglot_book_name[BOOK_SETTING_SIZE];
char polyglot_choice[BOOK_SETTING_SIZE] = "weighted";
char random_tables_folder[BOOK_SETTING_SIZE];

void update_own_book() { own_book = strcmp(ownbook, "on") == 0 ? 1 : 0; }

static bool heaviest_polyglot_move() { return strcmp(polyglot_choice, "heaviest") == 0; }

// The Rebel book is asked first, exactly as it is without a Polyglot book, so
// that a setup with a Rebel book keeps every one of its choices (and its count
// of misses); the Polyglot book answers where the Rebel book has nothing,
// which in practice carries the game further along the main lines.
int probe_own_books(Move *move) {
    return probe_rebel_book(move) || probe_polyglot_book(move, heaviest_polyglot_move()) ? 1 : 0;
}

int rebel_book = 1;

void load_own_books() {
    if (!own_book) return;
    if (rebel_book) load_rebel_book(random_tables_folder, mainbook_name, tourbook_name);
    else srand(unsigned(time(nullptr)));   // the Polyglot book's draw, which the Rebel loader seeds otherwise
    load_polyglot_book(polyglot_book_name);
}

void free_own_books() {
    free_rebel_book();
    free_polyglot_book(polyglot_book);
}

void reload_polyglot_book() {
    free_polyglot_book(polyglot_book);
    if (own_book) load_polyglot_book(polyglot_book_name);
}

void new_book_game() { book_miss_count = 0; }
