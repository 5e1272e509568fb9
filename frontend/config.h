// Reading the settings from kestrun.ini and the program arguments.
#pragma once

#include "board/settings.h"

// Reads kestrun.ini from the working directory and echoes what it sets.
void read_config_file();
void read_config_file(const char *name);

// Program arguments: hash N and ownbook X, left to right.
void read_arguments(int argc, char **argv);

// own_book from the ownbook word: only the exact word "on" switches the book on.
void update_own_book();
