/*
 * Draws the fixed widgets of the window frame, each into a canvas it clears first: the theme and
 * language toggles, the clock card and the fallback promotion card. It also builds the version
 * badge text. Colours come from the palette passed in, except the promotion card's fixed
 * background and title. Each toggle puts a pill over the half that matches the current setting.
 */
#include "core/look/shell_drawing.h"

#include "core/app/constants.h"
#include "core/draw/kit.h"
#include "core/look/contrast.h"

namespace tovrin {

// Asks shade_to_contrast for a shade of the accent that the palette's text colour reads on at a
// 4.5 ratio. This lets both language labels stay in the text colour.
std::string language_pill(const Palette& palette) {
    return shade_to_contrast(palette_color(palette, "accent"), {palette_color(palette, "text")}, 4.5);
}

void draw_theme_toggle(draw::DisplayList& canvas, const Palette& palette, Theme theme) {
    auto color = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    const bool dark = theme == Theme::dark;
    canvas.clear();
    draw::_rounded_rect(canvas, 1, 2, 69, 26, 14, {color("card"), color("line"), 1, {"track"}});
    // The pill covers the left half (4..35) for dark and the right half (35..66) for light. The
    // letter on the pill takes LABEL_ON_FILL; the other letter takes the text colour.
    draw::_rounded_rect(canvas, dark ? 4 : 35, 5, dark ? 35 : 66, 23, 11, {draw::label_fill(color("accent")), "", 1, {"active"}});
    const draw::Font font{"Segoe UI", 8, true};
    const std::string on(draw::LABEL_ON_FILL);
    canvas.add(draw::make_text(17.5, 14, "D", dark ? on : color("text"), font), {"dark"});
    canvas.add(draw::make_text(52.5, 14, "L", dark ? color("text") : on, font), {"light"});
}

void draw_language_toggle(draw::DisplayList& canvas, const Palette& palette, Language lang) {
    auto color = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    const bool fr = lang == Language::fr;
    canvas.clear();
    draw::_rounded_rect(canvas, 1, 2, 69, 28, 14, {color("card"), "", 1, {"track"}});
    // Same halves as the theme toggle, but here neither label changes colour.
    draw::_rounded_rect(canvas, fr ? 4 : 35, 5, fr ? 35 : 66, 25, 11, {language_pill(palette), "", 1, {"active"}});
    const draw::Font font{"Segoe UI", 8, true};
    canvas.add(draw::make_text(17.5, 15, "FR", color("text"), font), {"fr"});
    canvas.add(draw::make_text(52.5, 15, "EN", color("text"), font), {"en"});
}

ClockCardItems draw_clock_card(draw::DisplayList& canvas, const Palette& palette, bool has_icon,
                               const std::string& time_text, const std::string& date_text) {
    auto color = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    canvas.clear();
    draw::_rounded_rect(canvas, 2, 2, 188, 46, 14, {color("card"), color("soft_outline"), 1, {"card"}});
    // The drawn fallback is a ring of radius 16 around (29, 23), with one hand straight up and one
    // down to the right.
    if (has_icon) {
        canvas.add(draw::Image{{29, 23}, "clock_icon", draw::Anchor::center}, {"icon"});
    } else {
        const std::string& accent = color("accent");
        canvas.add(draw::Oval{{13, 7, 45, 39}, "", accent, 2}, {"icon"});
        canvas.add(draw::Line{{{29, 23}, {29, 14}}, accent, 2, draw::Cap::round}, {"icon"});
        canvas.add(draw::Line{{{29, 23}, {37, 27}}, accent, 2, draw::Cap::round}, {"icon"});
    }
    ClockCardItems items;
    // Both texts end at x = 172 whatever their length. The item ids of the two texts are returned.
    items.time = canvas.add(draw::make_text(172, 16, time_text, color("text"), {"Segoe UI", 13, true}, draw::Anchor::e),
                            {"time"});
    items.date = canvas.add(draw::make_text(172, 34, date_text, color("muted"), {"Segoe UI", 8, false}, draw::Anchor::e),
                            {"date"});
    return items;
}

void draw_promo_fallback(draw::DisplayList& canvas, const Palette& palette) {
    auto color = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    canvas.clear();
    // The outline follows the theme's accent while the fill stays constant.
    draw::_rounded_rect(canvas, 1, 2, 398, 97, 15, {std::string(PROMO_CARD_BG), color("accent"), 1, {"card"}});
    canvas.add(draw::make_text(22, 27, "À DÉCOUVRIR", color("banner_accent"), {"Segoe UI", 7, true}, draw::Anchor::w));
    canvas.add(draw::make_text(22, 56, "Wendrix", std::string(PROMO_CARD_TITLE), {"Segoe UI", 17, true}, draw::Anchor::w));
    canvas.add(draw::make_text(22, 81, "Votre classement documentaire", color("banner_subtext"), {"Segoe UI", 8, false},
                         draw::Anchor::w));
}

std::string version_badge_text() { return std::string(APP_NAME) + "  |  " + std::string(APP_VERSION); }

}  // namespace tovrin
