// The engine's own books as the rest of the engine meets them: the Rebel
// book and the Polyglot book that the settings name, loaded, asked and freed
// together. What each kind of book is and how it is read lives in its own
// files (book/load, book/probe, book/polyglot).
#pragma once

#include "board/base/file.h"
#include "board/position.h"

// The books' settings, which kestrun.ini, the program arguments and the
// drivers' options change; words hold up to BOOK_SETTING_SIZE - 1 characters.
constexpr int BOOK_SETTING_SIZE = FILE_NAME_SIZE;
extern char ownbook[BOOK_SETTING_SIZE];              // the own book is used only when this is exactly "on"
extern int own_book;                                 // 1 when ownbook is "on" (update_own_book)
extern char mainbook_name[BOOK_SETTING_SIZE];        // main Rebel book file, empty when none
extern char tourbook_name[BOOK_SETTING_SIZE];        // tournament Rebel book file, empty when none
extern char polyglot_book_name[BOOK_SETTING_SIZE];   // Polyglot book file, empty when none
extern char polyglot_choice[BOOK_SETTING_SIZE];      // "weighted" draw or the "heaviest" move
// The folder of the Rebel book's random tables, with its separator; empty for
// the working directory.
extern char random_tables_folder[BOOK_SETTING_SIZE];

// own_book from the ownbook word: only the exact word "on" switches the book on.
void update_own_book();

// The book move of the current position: the Rebel book's when it has one,
// else the Polyglot book's; 1 when there is one. Nothing is printed: the
// root search tells the driver.
int probe_own_books(Move *move);

// Whether the Rebel book is read when the own book is on (1, the default);
// the Polyglot book is read either way.
extern int rebel_book;

// With the own book switched on, loads the Rebel book (unless rebel_book is
// 0) and the Polyglot book the settings name, each printing one line with its
// outcome; else nothing.
void load_own_books();

// Frees both books: the engine then plays without them.
void free_own_books();

// Frees the Polyglot book and, with the own book on, reads the file the
// setting now names (after the setting has changed).
void reload_polyglot_book();

// A new game: the Rebel book counts its misses anew.
void new_book_game();
