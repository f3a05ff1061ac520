#pragma once
// Canvases of the window frame: the two toggles, the clock card, the promotion fallback card.
#include <string>
#include <string_view>

#include "core/app/language.h"
#include "core/look/palette.h"
#include "core/draw/display_list.h"

namespace tovrin {

inline constexpr std::string_view TOVRIN_WEBSITE_URL = "https://www.oltrane.com/tovrin";

// 70 x 28: the accent half on "D" (dark) or "L" (light).
void draw_theme_toggle(draw::DisplayList& canvas, const Palette& palette, Theme theme);
// 70 x 30: the accent half on "FR" or "EN".
void draw_language_toggle(draw::DisplayList& canvas, const Palette& palette, Language lang);

struct ClockCardItems {
    draw::ItemId time = 0;
    draw::ItemId date = 0;
};
// 190 x 48; the icon image keyed "clock_icon" when has_icon, else the drawn clock.
ClockCardItems draw_clock_card(draw::DisplayList& canvas, const Palette& palette, bool has_icon,
                               const std::string& time_text, const std::string& date_text);

// The promotion card stays dark in both themes; its texts use the "banner_" palette keys.
inline constexpr std::string_view PROMO_CARD_BG = "#030b18";
inline constexpr std::string_view PROMO_CARD_TITLE = "#ffffff";

// The language toggle's accent half, shaded so the palette's text reads on it.
std::string language_pill(const Palette& palette);

// The promotion slot when no banner image could be loaded; its texts are French in both languages.
void draw_promo_fallback(draw::DisplayList& canvas, const Palette& palette);

// "Tovrin  |  1.07".
std::string version_badge_text();

}  // namespace tovrin
