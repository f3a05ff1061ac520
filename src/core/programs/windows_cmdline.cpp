#include "core/programs/windows_cmdline.h"

namespace tovrin {

std::string quote_windows_argument(std::string_view arg) {
    // An empty argument would vanish without quotes; blanks split, quotes toggle.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(arg);
    }
    std::string quoted;
    quoted.reserve(arg.size() + 2);
    quoted += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal except in front of a quote, where they escape in pairs.
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote must not be escaped by the argument's own trailing backslashes.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string build_windows_command_line(const std::vector<std::string>& argv) {
    // argv[0] is split without escapes, but a program path never holds a quote or ends in a
    // backslash, so the common quoting reads back the same there too.
    std::string line;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i > 0) line += ' ';
        line += quote_windows_argument(argv[i]);
    }
    return line;
}

}  // namespace tovrin
