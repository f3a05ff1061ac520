#pragma once
// The nine pages, their sidebar buttons, and what a first view of a page loads.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/language.h"
#include "core/look/palette.h"
#include "core/draw/display_list.h"
#include "core/text/utf8.h"

namespace tovrin {

struct PageInfo {
    std::string_view key;
    std::string_view label_fr;
    std::string_view label_en;
    std::string_view icon;
    char32_t glyph;  // Segoe MDL2 Assets code point
};

// In build order, which is the order of the sidebar from top to bottom.
const std::vector<PageInfo>& PAGES();
const PageInfo* find_page(std::string_view key);
std::string page_label(const PageInfo& page, Language lang);

inline constexpr int NAV_BUTTON_WIDTH = 216;
inline constexpr int NAV_BUTTON_HEIGHT = 40;

// Glyph of an icon name, drawn centred at (x + 8, y) in Segoe MDL2 Assets 13.
void draw_sidebar_icon(draw::DisplayList& canvas, std::string_view icon, double x, double y,
                       const std::string& color);

// One sidebar button in the colours of palette; width is the configured width.
void draw_nav_button(draw::DisplayList& canvas, const Palette& palette, const PageInfo& page, std::string_view label,
                     bool selected, bool hover, int width = NAV_BUTTON_WIDTH);

// What showing a page starts, 20 ms later.
enum class FirstViewLoad {
    none,
    render_system_status,
    refresh_system_status,
    render_system_info,
    refresh_system_info,
    refresh_firewall_rules,
    load_processes,
};

struct FirstViewState {
    bool has_cached_system_checks = false;
    bool diagnostic_loaded = false;
    bool has_system_info = false;
    bool firewall_loaded = false;
    bool has_process_rows = false;
};

FirstViewLoad first_view_load(std::string_view key, const FirstViewState& state);

}  // namespace tovrin
