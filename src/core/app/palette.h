#pragma once
// Colour palettes of the two themes, and the palette in force.
#include <map>
#include <string>
#include <string_view>

namespace tovrin {

using Palette = std::map<std::string, std::string, std::less<>>;

extern const Palette DARK_COLORS;
extern const Palette LIGHT_COLORS;
// "dark" and "light" to their palettes.
extern const std::map<std::string, const Palette*, std::less<>> THEME_COLORS;
// Same in both themes.
extern const Palette METRIC_COLORS;

// The palette in force, shared by the whole window; read it when building or drawing.
Palette& COLORS();
// Colour of key in the palette in force ("" for an unknown key).
const std::string& color(std::string_view key);

// Replaces the whole content of COLORS() with the palette of theme (dark for any other name).
void apply_theme_palette(std::string_view theme);

}  // namespace tovrin
