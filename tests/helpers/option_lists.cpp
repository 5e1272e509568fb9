/*
 * Rewrites a transcript by replacing each marker line with the default option list, adjusted by
 * the change lines right after it. expand_option_lists copies the other lines through and gathers
 * the changes; expanded then matches them to the defaults by the name that name_of returns. The
 * order of the defaults is kept.
 */
#include "tests/helpers/option_lists.h"

#include <sstream>
#include <vector>

namespace {

constexpr const char *MARKER = "< @options";
constexpr const char *CHANGED = "<+ ";
constexpr const char *RECEIVED = "< ";

std::string expanded(const std::vector<std::string> &changes, const std::string &defaults, OptionNameOf name_of) {
    std::vector<bool> used(changes.size(), false);
    std::string out;
    std::stringstream in(defaults);
    std::string line;
    while (std::getline(in, line)) {
        const std::string name = name_of(line.substr(std::string(RECEIVED).size()));
        for (size_t i = 0; i < changes.size() && !name.empty(); i++) {
            // A change replaces one line at most: of two changes with the same name, the second
            // waits for another default line of that name or goes to the end.
            if (!used[i] && name_of(changes[i]) == name) {
                line = RECEIVED + changes[i];
                used[i] = true;
                break;
            }
        }
        out += line + "\n";
    }
    for (size_t i = 0; i < changes.size(); i++)
        if (!used[i]) out += RECEIVED + changes[i] + "\n";
    return out;
}

}  // namespace

std::string expand_option_lists(const std::string &script, const std::string &defaults, OptionNameOf name_of) {
    std::vector<std::string> lines;
    std::stringstream in(script);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string out;
    const std::string changed = CHANGED;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i] != MARKER) {
            out += lines[i] + "\n";
            continue;
        }
        // Advancing i while gathering keeps the outer loop from copying the change lines as well.
        std::vector<std::string> changes;
        while (i + 1 < lines.size() && lines[i + 1].rfind(changed, 0) == 0) changes.push_back(lines[++i].substr(changed.size()));
        out += expanded(changes, defaults, name_of);
    }
    return out;
}
