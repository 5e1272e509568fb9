// What a name on disk is, and opening it for reading only when it is a
// regular file. A name from a GUI or from kestrun.ini may point at a folder,
// a device or a FIFO: a folder reads as nothing, and opening a FIFO waits
// until some other program writes into it, which would hang the engine.
#pragma once

#include <climits>
#include <cstdio>

// Room for a file or folder name of any length the system takes, with its
// terminator.
constexpr int FILE_NAME_SIZE = PATH_MAX;

enum FileKind {
    FILE_MISSING,   // nothing of that name (or it cannot be looked at)
    FILE_REGULAR,   // a regular file
    FILE_FOLDER,    // a folder
    FILE_OTHER,     // a FIFO, a device, a socket
};

// What the name is, following symbolic links.
FileKind file_kind(const char *name);

// Opens a regular file for reading and returns its descriptor (closed on
// exec), or -1. Any other kind of name is never waited on: the open does not
// block, and the kind is then taken from the open descriptor itself, so that
// a name swapped in between cannot slip through. kind, when given, tells
// what the name was.
int open_regular_fd(const char *name, FileKind *kind = nullptr);

// The same as a stream for reading ("rb"), or nullptr.
FILE *open_regular_file(const char *name, FileKind *kind = nullptr);
