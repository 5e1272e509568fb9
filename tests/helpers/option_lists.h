// The option lines of a handshake, written once: a transcript line
//
//   < @options
//
// stands for every option line as a default session lists them, and one
// followed by lines
//
//   <+ LINE
//
// for the same list with each LINE (as the engine prints it) in place of the
// line of the option of the same name, so that a transcript spells out only
// what it changed.
#pragma once

#include <string>

// The option's name in one of the engine's option lines (without the "< ");
// empty for a line that names none.
using OptionNameOf = std::string (*)(const std::string &line);

// The script with each "< @options" line and the "<+ " lines after it
// expanded from `defaults`, lines of "< ..." each ending in a line feed. A
// changed line that names no option of the list is kept as a line of its
// own at the end, so that the transcript fails where the engine does not
// print it.
std::string expand_option_lists(const std::string &script, const std::string &defaults, OptionNameOf name_of);
