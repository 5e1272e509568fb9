// Settings: the values the engine runs with, built-in defaults until
// kestrun.ini and the program arguments change them. Any layer may read them;
// only the front end reads the file and the arguments that set them.
#pragma once

constexpr int SETTING_WORD_SIZE = 256;
constexpr int DEFAULT_HASH_MB = 32;
constexpr int DEFAULT_ECACHE_MB = 4;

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
extern int search_threads;

// True when the polyglot_choice setting asks for the heaviest book move
// rather than a weighted draw.
bool polyglot_heaviest();
