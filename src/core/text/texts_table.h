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

// The Linux wording of the keys whose catalog text names Windows where it would be false;
// each key is one of the catalog's, in both languages.
extern const std::span<const TextEntry> TEXTS_FR_LINUX;
extern const std::span<const TextEntry> TEXTS_EN_LINUX;

}  // namespace tovrin
