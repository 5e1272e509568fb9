// Reading the settings from kestrun.ini and the program arguments.
#pragma once

#include <string>

#include "board/base/file.h"

// The settings only the front end reads, and the size of a word setting's text.
constexpr int SETTING_WORD_SIZE = FILE_NAME_SIZE;
constexpr int DEFAULT_HASH_MB = 32;
constexpr int DEFAULT_ECACHE_MB = 4;
extern int hash_mb;                    // transposition table, megabytes
extern int ecache_mb;                  // evaluation cache of each thread, megabytes
extern char gui[SETTING_WORD_SIZE];    // "arena", "winboard" or "chessgui"
extern int search_threads;             // threads that search, the main one included

// The folder of the kestrun.ini in use, with its separator: relative names in
// the settings and the Rebel book's random tables are read from there. Empty
// for the working directory.
extern char data_folder[SETTING_WORD_SIZE];

// Chooses the data folder before kestrun.ini is read: the folder a
// "datadir DIR" argument names; else the working directory when it holds
// kestrun.ini; else the first folder beside the program that holds one
// (PREFIX/share/kestrun/ for PREFIX/bin/kestrun, the run directory of a build
// tree: TOP/run for TOP/build/release/kestrun, TOP/run-KIND for the other
// builds); else the working directory.
void choose_data_folder(int argc, char **argv);

// Reads kestrun.ini from the data folder and echoes what it sets. Relative
// names in the file (and the default bitbase folder) are then read from the
// folder of the file.
void read_config_file();
void read_config_file(const char *name);

// The kestrun.ini read, empty when there was none.
extern char config_file_used[];

// Program arguments: hash N and ownbook X, left to right (datadir DIR is
// read by choose_data_folder).
void read_arguments(int argc, char **argv);

// One line saying which kestrun.ini, books and bitbase folder are in use, for
// the drivers to print in a form their GUIs pass over.
std::string files_in_use();
