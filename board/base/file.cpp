/*
 * Classifies names by their stat mode and opens regular files only; the stream opener builds on
 * the descriptor opener, which shares its mode test with file_kind.
 */
#include "board/base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileKind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return FILE_REGULAR;
    if (S_ISDIR(mode)) return FILE_FOLDER;
    return FILE_OTHER;
}

}  // namespace

FileKind file_kind(const char *name) {
    struct stat st;
    if (!name || !*name || stat(name, &st) != 0) return FILE_MISSING;
    return kind_of_mode(st.st_mode);
}

int open_regular_fd(const char *name, FileKind *kind) {
    if (kind) *kind = FILE_MISSING;
    if (!name || !*name) return -1;
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // With no descriptor to ask, the name is looked up instead: a regular file without read
        // permission gives -1 yet FILE_REGULAR.
        if (kind) *kind = file_kind(name);
        return -1;
    }
    struct stat st;
    const FileKind found = fstat(fd, &st) == 0 ? kind_of_mode(st.st_mode) : FILE_MISSING;
    if (kind) *kind = found;
    if (found != FILE_REGULAR) {
        close(fd);
        return -1;
    }
    // reads from a regular file never wait anyway; the flag goes for the stream's sake
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE *open_regular_file(const char *name, FileKind *kind) {
    const int fd = open_regular_fd(name, kind);
    if (fd < 0) return nullptr;
    FILE *file = fdopen(fd, "rb");
    // A failed fdopen leaves the descriptor open; after success, fclose on the stream closes it.
    if (!file) close(fd);
    return file;
}
