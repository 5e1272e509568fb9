// Reading the settings from kestrun.ini and the program arguments, and the
// tables whose sizes they give.
#pragma once

#include "board/settings.h"

// Reads kestrun.ini from the working directory and echoes what it sets.
void read_config_file();
void read_config_file(const char *name);

// Program arguments: hash N and ownbook X, left to right.
void read_arguments(int argc, char **argv);

// own_book from the ownbook word: only the exact word "on" switches the book on.
void update_own_book();

// Allocates the transposition table and the evaluation cache; 0 when either
// allocation fails (nothing is kept then).
int allocate_tables(int hash_megabytes, int ecache_megabytes);
void free_tables();

// Replaces the transposition table by an empty one of the given size; 0 when
// that much memory cannot be had, and then the old table stays as it was.
int resize_hash_table(int megabytes);
