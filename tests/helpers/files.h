// The files of a test: fresh folders removed when the test ends, the
// project's data files reached by their path in the repository, and whole
// files written, read and split into lines.
#pragma once

#include <fstream>
#include <string>
#include <vector>

// A fresh empty directory under the system's temporary directory, removed when the test ends.
std::string make_temp_dir();

// The project's data files (the test sets under tests/, the shipped book under
// data/) are reached through these, by their path from the top of the
// repository. A file that cannot be read fails the running test with its name,
// rather than leaving the test to fail later on an empty result.
std::string data_path(const std::string &path_in_repository);
std::ifstream open_data_file(const std::string &path_in_repository);
std::string read_data_file(const std::string &path_in_repository);

void write_file(const std::string &path, const std::string &content);
std::string read_file(const std::string &path);

std::vector<std::string> split_lines(const std::string &text);
