#pragma once
// Named widget styles ("Card.TFrame", "CardTitle.TLabel", ...) as one style sheet built from
// a palette. Widgets carry a style name, never a colour.
#include <string>
#include <string_view>
#include <vector>

#include "core/look/palette.h"

namespace tovrin {

struct NamedStyle {
    std::string_view name;
    std::string_view background;  // palette key
    std::string_view foreground;  // palette key, empty for frames
    int font_size;                // points, 0 for frames
    bool bold;
};

// Every named frame and label style.
const std::vector<NamedStyle>& named_styles();
const NamedStyle* find_style(std::string_view name);

// The property a widget carries its style name in.
inline constexpr const char* STYLE_PROPERTY = "tstyle";

// Style sheet for the whole window, from palette, with font_family for every text.
std::string build_style_sheet(const Palette& palette, std::string_view font_family);

}  // namespace tovrin
