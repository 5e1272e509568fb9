// Runs a piece of engine code with standard output sent to a file, and returns
// what it printed.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/helpers/files.h"

inline std::string capture_stdout(const std::function<void()> &run) {
    fflush(stdout);
    std::string path = make_temp_dir() + "/stdout";
    FILE *file = fopen(path.c_str(), "w");
    if (!file) return "(cannot capture standard output)";
    int saved = dup(1);
    dup2(fileno(file), 1);
    run();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    fclose(file);
    return read_file(path);
}
