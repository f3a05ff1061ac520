/*
 * Byte-level text helpers with no locale involved. split_lines and absolute_search_folders return
 * views into their argument, so the text they were given must outlive the result.
 */
#include "core/text/strings.h"

#include <algorithm>

namespace tovrin {

std::string trim(std::string_view text) {
    constexpr std::string_view WS = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(WS);
    // Empty or all-blank text gives an empty string.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(WS);
    return std::string(text.substr(first, last - first + 1));
}

std::string to_lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool contains_ascii_ci(std::string_view text, std::string_view needle) {
    // Both sides are lowered whole, so an empty needle is always found.
    return to_lower_ascii(text).find(to_lower_ascii(needle)) != std::string::npos;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // "a\n" gives one line, "a"; "a\n\nb" gives "a", "", "b"; empty text gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> absolute_search_folders(std::string_view path_value) {
    std::vector<std::string_view> folders;
    std::size_t start = 0;
    // The <= lets the entry after a final ':' be seen; with no further ':', min clamps end to the
    // size, so the last entry runs to the end. "/bin::x:" yields only "/bin".
    while (start <= path_value.size()) {
        const std::size_t end = std::min(path_value.find(':', start), path_value.size());
        const std::string_view dir = path_value.substr(start, end - start);
        start = end + 1;
        if (!dir.empty() && dir.front() == '/') folders.push_back(dir);
    }
    return folders;
}

}  // namespace tovrin
