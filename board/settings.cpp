#include "board/settings.h"

#include <cstring>

char ownbook[SETTING_WORD_SIZE] = "on";   // the own book is used only when this is exactly "on"
int own_book;                             // 1 when ownbook is "on"
char mainbook_name[SETTING_WORD_SIZE];    // main Rebel book file, empty when none
char tourbook_name[SETTING_WORD_SIZE];    // tournament Rebel book file, empty when none
char polyglot_book_name[SETTING_WORD_SIZE];          // Polyglot book file, empty when none
char polyglot_choice[SETTING_WORD_SIZE] = "weighted";  // "weighted" draw or the "heaviest" move
int hash_mb = DEFAULT_HASH_MB;            // transposition table, megabytes
int ecache_mb = DEFAULT_ECACHE_MB;        // evaluation cache, megabytes
char egbb_path[SETTING_WORD_SIZE] = "./egbb/";   // directory of the bitbase library, with separator
int egbb_men = 5;                         // largest number of men probed in the bitbases
int egbb_cache_size = 32;                 // bitbase cache, megabytes
int time_percentage = 70;                 // share of the clock used at the last move of a control
char gui[SETTING_WORD_SIZE] = "arena";    // "arena", "winboard" or "chessgui"
int search_threads = 1;                   // threads that search, the main one included

bool polyglot_heaviest() { return strcmp(polyglot_choice, "heaviest") == 0; }
