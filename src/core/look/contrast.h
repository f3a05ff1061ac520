#pragma once
// Legibility of what the program draws: the WCAG 2.x contrast ratio of colour pairs, the
// shade that reaches a ratio, and the table of every text and meaningful icon colour drawn
// over its background in a palette.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/look/palette.h"

namespace tovrin {

// WCAG relative luminance of "#rrggbb" (sRGB); -1 for an unreadable colour.
double relative_luminance(std::string_view color);

// (lighter + 0.05) / (darker + 0.05), 1 to 21; 0 when either colour is unreadable.
double contrast_ratio(std::string_view a, std::string_view b);

// Normal text needs 4.5:1; bold text of 14 pt and more, and icons that carry meaning, 3:1.
enum class Legibility { text, large_text, icon };
double required_ratio(Legibility need);

// color itself when it reaches ratio against every background; else the colour of the same hue
// and saturation whose HSL lightness is nearest to color's and does. Unreadable input is returned
// as it is.
std::string shade_to_contrast(std::string_view color, std::initializer_list<std::string_view> backgrounds,
                              double ratio);

struct ContrastPair {
    std::string where;       // what is drawn, for the failure message
    std::string text;        // "#rrggbb"
    std::string background;  // "#rrggbb"
    Legibility need = Legibility::text;

    double ratio() const { return contrast_ratio(text, background); }
    bool passes() const { return ratio() >= required_ratio(need); }
};

// Every (text, background) pair the drawings draw with palette, each state (rest, hover,
// pressed) that changes one of them included. Built from the same keys, constants and
// colour rules the drawing code uses.
std::vector<ContrastPair> contrast_pairs(const Palette& palette);

}  // namespace tovrin
