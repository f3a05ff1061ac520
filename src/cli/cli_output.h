#pragma once
// How the verbs print: aligned columns for a person, one JSON object for a program.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovrin::cli {

// Columns a text takes on a terminal: combining marks none, East Asian wide and emoji two.
std::size_t display_width(std::string_view utf8);

// Text from outside as one table cell: invalid UTF-8 replaced, control characters (a line
// break in a name) shown as spaces.
std::string cell_text(std::string_view text);

struct Column {
    std::string heading;
    bool right = false;  // numbers line up on their last digit
};

// The headings, then one line per row; columns two spaces apart, the last one not padded.
// Each line ends in a line break.
std::string table_text(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows);

// {"schema": 1, "kind": kind}: what every verb's object starts with.
nlohmann::ordered_json json_head(std::string_view kind);

// Two-space indent, non-ASCII as itself, any invalid UTF-8 replaced; a final line break.
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace tovrin::cli
