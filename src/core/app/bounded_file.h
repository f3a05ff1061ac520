#pragma once
// A whole file read with a ceiling: system tables and outside files are never read without one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tovrin {

// None when the file cannot be read or is longer than limit (a cut text would give false
// figures).
std::optional<std::string> read_file_bounded(const std::filesystem::path& path, std::size_t limit);

}  // namespace tovrin
