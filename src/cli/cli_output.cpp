/*
 * Turns text and values into what the command line prints. display_width decodes UTF-8 to code
 * points and sums their terminal columns. cell_text makes outside text safe for one cell.
 * table_text runs every cell through cell_text, then pads each column to its widest cell by
 * display_width. json_head and json_text give the opening keys and the final text of each verb's
 * JSON object.
 */
#include "cli/cli_output.h"

#include <algorithm>

#include "core/text/utf8.h"

namespace tovrin::cli {

namespace {

// Counted as taking no column: the combining-mark blocks, U+200B to U+200F, the variation
// selectors and U+FEFF.
bool zero_width(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0xFEFF;
}

// Counted as two columns: Hangul Jamo and syllables, the CJK and fullwidth ranges, two emoji
// blocks and the supplementary ideographic planes.
bool double_width(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
           (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

std::size_t display_width(std::string_view utf8) {
    std::size_t width = 0;
    // "e" followed by U+0301 counts 1 + 0 = 1, and two CJK ideographs count 2 + 2 = 4.
    for (const char32_t cp : utf8_to_utf32(utf8)) width += zero_width(cp) ? 0 : double_width(cp) ? 2 : 1;
    return width;
}

std::string cell_text(std::string_view text) {
    // After decoding, multibyte sequences use only bytes of 0x80 and above, so replacing single
    // bytes below 0x20 and 0x7F never splits a character.
    std::string clean = decode_utf8_lossy(text);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return clean;
}

std::string table_text(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::vector<std::string>> lines;
    lines.reserve(rows.size() + 1);
    std::vector<std::string> headings;
    for (const auto& column : columns) headings.push_back(cell_text(column.heading));
    lines.push_back(std::move(headings));
    for (const auto& row : rows) {
        std::vector<std::string> cells;
        // A short row gets empty cells and extra cells past the last column are dropped, so every
        // line has exactly columns.size() cells.
        for (std::size_t i = 0; i < columns.size(); ++i) cells.push_back(i < row.size() ? cell_text(row[i]) : "");
        lines.push_back(std::move(cells));
    }
    std::vector<std::size_t> widths(columns.size(), 0);
    // Headings count in the widths, so a column is never narrower than its heading.
    for (const auto& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], display_width(line[i]));
    std::string text;
    for (const auto& line : lines) {
        std::string out;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // widths[i] is the maximum over all lines, so this subtraction never underflows.
            const std::string pad(widths[i] - display_width(line[i]), ' ');
            // Only a left-aligned last cell goes unpadded. Trailing spaces are trimmed afterwards:
            // with "Name" and a right-aligned "PID", the row "a", "12" prints as "a      12".
            const bool last = i + 1 == line.size();
            if (i > 0) out += "  ";
            if (columns[i].right) out += pad + line[i];
            else out += last ? line[i] : line[i] + pad;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        text += out + "\n";
    }
    return text;
}

nlohmann::ordered_json json_head(std::string_view kind) {
    nlohmann::ordered_json head = nlohmann::ordered_json::object();
    head["schema"] = 1;
    head["kind"] = std::string(kind);
    return head;
}

std::string json_text(const nlohmann::ordered_json& value) {
    // ensure_ascii is false, so non-ASCII stays as UTF-8. The replace handler writes U+FFFD for
    // invalid bytes instead of letting dump throw.
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tovrin::cli
