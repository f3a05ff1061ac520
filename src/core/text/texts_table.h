#pragma once
// The French and English texts of the catalog, as plain data (texts_table.cpp).
#include <span>
#include <string_view>

namespace tovrin {

struct TextEntry {
    std::string_view key;
    std::string_view text;
};

// One array per language; both must hold the same keys.
extern const std::span<const TextEntry> TEXTS_FR;
extern const std::span<const TextEntry> TEXTS_EN;

}  // namespace tovrin
