#pragma once
// Plain byte-level text helpers. ASCII only on purpose: the texts they serve (system names,
// identifiers, markers) are matched as the system spells them, whatever the locale.
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Leading and trailing white space removed (ASCII blanks, tabs and line ends).
std::string trim(std::string_view text);

// A-Z lowered; every other byte, UTF-8 included, left as it is.
std::string to_lower_ascii(std::string_view text);

// The absolute folders of a POSIX search path (':' between them), in order. Empty and relative
// entries are left out: they name the working folder, where anything may have been put.
std::vector<std::string_view> absolute_search_folders(std::string_view path_value);

// Whether needle occurs in text, A-Z and a-z counting as the same letter.
bool contains_ascii_ci(std::string_view text, std::string_view needle);

// The lines of text, split at each line feed (a final line feed ends the last line; a carriage
// return stays on its line). Views into text.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace tovrin
