// Reading the settings from kestrun.ini and the program arguments.
#pragma once

// The settings only the front end reads, and the size of a word setting's text.
constexpr int SETTING_WORD_SIZE = 256;
constexpr int DEFAULT_HASH_MB = 32;
constexpr int DEFAULT_ECACHE_MB = 4;
extern int hash_mb;                    // transposition table, megabytes
extern int ecache_mb;                  // evaluation cache of each thread, megabytes
extern char gui[SETTING_WORD_SIZE];    // "arena", "winboard" or "chessgui"
extern int search_threads;             // threads that search, the main one included

// Reads kestrun.ini from the working directory and echoes what it sets.
void read_config_file();
void read_config_file(const char *name);

// Program arguments: hash N and ownbook X, left to right.
void read_arguments(int argc, char **argv);

