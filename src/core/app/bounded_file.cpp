/*
 * Reads a whole file in 16 KiB chunks and gives none if it cannot open, fails badly, or grows past
 * limit, stopping as soon as it does.
 */
#include "core/app/bounded_file.h"

#include <fstream>

namespace tovrin {

std::optional<std::string> read_file_bounded(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char chunk[16384];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace tovrin
