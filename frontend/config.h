// Settings: built-in defaults, changed by kestrun.ini and the program arguments.
#pragma once

constexpr int SETTING_WORD_SIZE = 256;
constexpr int DEFAULT_HASH_MB = 32;
constexpr int DEFAULT_ECACHE_MB = 4;
constexpr int MAX_TABLE_MB = 4095;     // entry counts are computed in 32 bits

extern char ownbook[SETTING_WORD_SIZE];
extern int own_book;
extern char mainbook_name[SETTING_WORD_SIZE];
extern char tourbook_name[SETTING_WORD_SIZE];
extern char polyglot_book_name[SETTING_WORD_SIZE];
extern char polyglot_choice[SETTING_WORD_SIZE];
extern int hash_mb;
extern int ecache_mb;
extern char egbb_path[SETTING_WORD_SIZE];
extern int egbb_men;
extern int egbb_cache_size;
extern int time_percentage;
extern char gui[SETTING_WORD_SIZE];

// Reads kestrun.ini from the working directory and echoes what it sets.
void read_config_file();
void read_config_file(const char *name);

// Program arguments: hash N and ownbook X, left to right.
void read_arguments(int argc, char **argv);

// True when the polyglot_choice setting asks for the heaviest book move
// rather than a weighted draw.
bool polyglot_heaviest();

// own_book from the ownbook word: only the exact word "on" switches the book on.
void update_own_book();

// Allocates the transposition table and the evaluation cache; 0 when either
// allocation fails (nothing is kept then).
int allocate_tables(int hash_megabytes, int ecache_megabytes);
void free_tables();
