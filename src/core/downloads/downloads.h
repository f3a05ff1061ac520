#pragma once
// The Downloads page's data, the brand icon names and the tool row drawing that the Advanced
// tools and Assistance pages share.
#include <string>
#include <string_view>
#include <vector>

#include "core/look/palette.h"
#include "core/draw/display_list.h"

namespace tovrin {

struct WebTool {
    std::string_view name;      // shown, and the icon key
    std::string_view link;      // the vendor's official page
    std::string_view category;  // shown as it is in both languages
    std::string_view color;     // fixed, whatever the theme
};

const std::vector<WebTool>& WEB_TOOLS();
inline constexpr std::string_view OFFICIAL_LINKS_VERIFIED_DATE = "04/08/2026";

// "brand_icons/" + the name with every character other than a letter or digit of any script,
// "_", "+" or "-" turned into "_", leading and trailing "_" removed, + ".png".
std::string brand_icon_filename(std::string_view name);

// First letter of each word ("++" counting as "+"), at most two, upper-cased; when that is
// empty, the first two characters of the name upper-cased.
std::string tool_initials(std::string_view name);

// "Téléchargements officiels (à jour au 04/08/2026)" and its English form.
std::string official_downloads_title(std::string_view official_downloads_text, bool french);

inline constexpr int TOOL_ROW_HEIGHT = 58;
inline constexpr int TOOL_ROW_MIN_WIDTH = 320;

struct ToolRowLook {
    bool hover = false;
    bool pressed = false;
    bool has_icon = false;  // the image keyed "icon" is drawn instead of the disc
};

// One tool row, cleared first; width is the canvas width (at least 320 is used).
void draw_tool_row(draw::DisplayList& canvas, const Palette& palette, std::string_view name,
                   std::string_view category, std::string_view color, std::string_view open_text, int width,
                   const ToolRowLook& look);

}  // namespace tovrin
