#pragma once
// Colour palettes of the two themes. Nothing holds a palette "in force": every drawing is
// given the palette it draws with.
#include <map>
#include <string>
#include <string_view>

namespace tovrin {

using Palette = std::map<std::string, std::string, std::less<>>;

extern const Palette DARK_COLORS;
extern const Palette LIGHT_COLORS;

// Colour of key in palette ("" for an unknown key).
const std::string& palette_color(const Palette& palette, std::string_view key);

}  // namespace tovrin
