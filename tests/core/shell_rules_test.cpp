#include <gtest/gtest.h>

#include "helpers/list_probe.h"

#include "core/look/glyphs.h"
#include "core/look/navigation.h"
#include "core/look/shell_drawing.h"
#include "core/look/styles.h"
#include "core/draw/draw_context.h"
#include "core/monitoring/shutdown.h"

using namespace tovrin;

TEST(Palette, EachThemeHasAWholePalette) {
    EXPECT_EQ(palette_for(Theme::light), LIGHT_COLORS);
    // An unknown theme setting falls back to the dark palette, and an unknown colour key gives an
    // empty string.
    EXPECT_EQ(palette_for(theme_from_setting("sepia")), DARK_COLORS);
    EXPECT_EQ(palette_color(DARK_COLORS, "bg"), "#111318");
    EXPECT_EQ(palette_color(DARK_COLORS, "no_such_colour"), "");
    // Both palettes have 30 keys and every dark key is in the light one, so the two key sets are
    // the same.
    EXPECT_EQ(DARK_COLORS.size(), 30u);
    EXPECT_EQ(LIGHT_COLORS.size(), 30u);
    for (const auto& [key, value] : DARK_COLORS) EXPECT_TRUE(LIGHT_COLORS.count(key)) << key;
}

// A light English main window and a dark French tool window draw in turn; neither drawing
// takes anything from the other.
TEST(DrawContext, TwoWindowsDrawInTurnEachInItsOwnPaletteAndLanguage) {
    const DrawContext main_window = draw_context_for(Theme::light, Language::en);
    const DrawContext tool_window = tool_window_context();
    EXPECT_EQ(tool_window.palette, &DARK_COLORS);
    EXPECT_EQ(tool_window.lang, Language::fr);

    draw::DisplayList main_panel, tool_panel, main_panel_again, main_nav, tool_nav;
    // Drawing alternates between the two contexts, so any state carried from one drawing to the
    // next would show in the colours and texts checked below.
    draw_shutdown_panel(main_panel, main_window, 300, "1 heure", "", "");
    draw_nav_button(tool_nav, *tool_window.palette, *find_page("systeme"), "x", false, false);
    draw_shutdown_panel(tool_panel, tool_window, 300, "1 heure", "", "");
    draw_nav_button(main_nav, *main_window.palette, *find_page("systeme"), "x", false, false);
    draw_shutdown_panel(main_panel_again, main_window, 300, "1 heure", "", "");

    auto fill_of = [](const draw::DisplayList& list, const char* tag) {
        return tovrin::testing::first_tagged<draw::Polygon>(list, tag)->fill;
    };
    auto text_of = [](const draw::DisplayList& list, const char* tag) {
        return tovrin::testing::first_tagged<draw::Text>(list, tag)->text;
    };
    EXPECT_EQ(fill_of(main_panel, "panel"), "#f1f5f9");  // light input
    EXPECT_EQ(fill_of(tool_panel, "panel"), "#161a22");  // dark input
    EXPECT_EQ(text_of(main_panel, "in"), "In:");
    EXPECT_EQ(text_of(tool_panel, "in"), "Dans :");
    EXPECT_EQ(fill_of(main_nav, "body"), "#ffffff");  // light card
    EXPECT_EQ(fill_of(tool_nav, "body"), "#222732");  // dark card
    // Redrawing the main panel after the tool window has drawn gives the same items.
    EXPECT_TRUE(main_panel.same_items(main_panel_again));
}

TEST(NavButton, ColoursOfEveryStateInBothThemes) {
    struct Case { const char* theme; const char* key; bool selected, hover; const char* fill, *outline, *label; };
    const Case cases[] = {
        // Selected: the fill shaded until its white label reads at 4.5:1.
        {"dark", "accueil", true, false, "#1e6ff5", "#4f8ef7", "#ffffff"},
        {"dark", "assistance", true, false, "#4676c4", "#6e94d0", "#ffffff"},
        {"dark", "accueil", true, true, "#1e6ff5", "#4f8ef7", "#ffffff"},  // hover over selected: no change
        {"dark", "systeme", false, true, "#2d313c", "#303744", "#f9fafb"},
        {"dark", "systeme", false, false, "#222732", "#111318", "#d1d5db"},
        {"light", "systeme", false, true, "#ffffff", "#cbd5e1", "#111827"},
        {"light", "systeme", false, false, "#ffffff", "#edf1f7", "#334155"},
    };
    // Each case checks the body's fill and outline and the label colour. It also expects a band
    // only when selected, and a bar when selected or hovered.
    for (const auto& c : cases) {
        draw::DisplayList list;
        draw_nav_button(list, palette_for(theme_from_setting(c.theme)), *find_page(c.key), "x", c.selected, c.hover);
        const auto* body = tovrin::testing::first_tagged<draw::Polygon>(list, "body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->fill, c.fill) << c.theme << " " << c.key;
        EXPECT_EQ(body->outline, c.outline) << c.theme << " " << c.key;
        EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "label")->fill, c.label) << c.theme << " " << c.key;
        EXPECT_EQ(list.with_tag("band").size(), c.selected ? 1u : 0u);
        EXPECT_EQ(list.with_tag("bar").size(), (c.selected || c.hover) ? 1u : 0u);
    }
    draw::DisplayList list;
    // A selected button also draws a band in a colour of its own and places its icon text at a
    // fixed point.
    draw_nav_button(list, DARK_COLORS, *find_page("assistance"), "x", true, false);
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Polygon>(list, "band")->fill, "#5e87cb");
    const auto* glyph = tovrin::testing::first_tagged<draw::Text>(list, "icon");
    EXPECT_EQ(glyph->at, (draw::Point{30, 20}));
    EXPECT_EQ(glyph->text, utf8_of(0xE946));
}

TEST(FirstView, WhatEachPageLoads) {
    using L = FirstViewLoad;
    struct Case { const char* key; FirstViewState s; L expected; };
    // first_view_load picks the load for a page's first view from what is already held. With
    // nothing held, a page refreshes or loads its data. Held data is rendered, or needs nothing
    // when already loaded for that page. For sante, render needs cached checks with the diagnostic
    // loaded, while a loaded diagnostic alone needs nothing.
    const Case cases[] = {
        {"accueil", {}, L::none},
        {"sante", {}, L::refresh_system_status},
        {"sante", {.has_cached_system_checks = true, .diagnostic_loaded = true}, L::render_system_status},
        {"sante", {.diagnostic_loaded = true}, L::none},
        {"systeme", {}, L::refresh_system_info},
        {"systeme", {.has_system_info = true}, L::render_system_info},
        {"reseau", {}, L::refresh_firewall_rules},
        {"reseau", {.firewall_loaded = true}, L::none},
        {"processus", {}, L::load_processes},
        {"processus", {.has_process_rows = true}, L::none},
        {"telechargements", {}, L::none},
    };
    for (const auto& c : cases) EXPECT_EQ(first_view_load(c.key, c.s), c.expected) << c.key;
}

TEST(Toggles, ActiveHalfAndLetters) {
    draw::DisplayList list;
    draw_theme_toggle(list, DARK_COLORS, Theme::dark);
    // The active half's first point is 11 in from x 4 when dark and from x 35 when light. The
    // active letter is white and the other letter uses the palette's text colour.
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Polygon>(list, "active")->points[0], (draw::Point{4 + 11, 5}));
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "dark")->fill, "#ffffff");
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "light")->fill, DARK_COLORS.at("text"));
    draw_theme_toggle(list, DARK_COLORS, Theme::light);
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Polygon>(list, "active")->points[0], (draw::Point{35 + 11, 5}));
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "light")->fill, "#ffffff");
    draw_language_toggle(list, DARK_COLORS, Language::en);
    // With English chosen, the active half's second point is at 66 - 11, and the track is drawn
    // with no outline.
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Polygon>(list, "active")->points[1], (draw::Point{66 - 11, 5}));
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Polygon>(list, "track")->outline, "");
}

TEST(ClockCard, DrawnFallbackClockWithoutTheIcon) {
    draw::DisplayList list;
    // Without the icon the card draws its own clock. The returned ids let the caller find the time
    // text later, which is anchored east.
    const auto items = draw_clock_card(list, DARK_COLORS, false, "12:34:56", "01/02/2026");
    EXPECT_EQ(std::get<draw::Text>(list.find(items.time)->shape).text, "12:34:56");
    EXPECT_EQ(std::get<draw::Text>(list.find(items.time)->shape).anchor, draw::Anchor::e);
    EXPECT_EQ(list.with_tag("icon").size(), 3u);  // ring and two hands
    // With the icon, the three drawn parts give way to one image item.
    draw_clock_card(list, DARK_COLORS, true, "", "");
    ASSERT_EQ(list.with_tag("icon").size(), 1u);
    EXPECT_TRUE(std::holds_alternative<draw::Image>(list.with_tag("icon")[0]->shape));
}

TEST(Styles, SheetCarriesEveryNamedStyleFromThePalette) {
    const std::string sheet = build_style_sheet(DARK_COLORS, "Noto Sans");
    // For each named style, the sheet must hold its selector followed by the background colour
    // that the palette holds under that style's background key.
    for (const auto& s : named_styles()) {
        EXPECT_NE(sheet.find("=\"" + std::string(s.name) + "\"] { background-color: " +
                             DARK_COLORS.at(std::string(s.background))),
                  std::string::npos)
            << s.name;
    }
    EXPECT_NE(sheet.find("\"Noto Sans\""), std::string::npos);
    EXPECT_NE(build_style_sheet(LIGHT_COLORS, "x").find("#edf1f7"), std::string::npos);
    ASSERT_NE(find_style("CardTitle.TLabel"), nullptr);
    EXPECT_EQ(find_style("CardTitle.TLabel")->font_size, 10);
}

TEST(Glyphs, EverySidebarGlyphHasAStandIn) {
    // Every sidebar glyph must map to a different code point.
    for (const auto& page : PAGES()) EXPECT_NE(substitute_glyph(page.glyph), page.glyph) << page.key;
    EXPECT_EQ(substitute_glyphs("a" + utf8_of(0xE80F) + "b"), "a" + utf8_of(0xF015) + "b");
    EXPECT_EQ(substitute_glyph(0x41), 0x41u);
}

TEST(DisplayList, SameItemsIgnoresTheRenumberingOfARedraw) {
    draw::DisplayList a, b;
    draw_theme_toggle(a, DARK_COLORS, Theme::dark);
    draw_theme_toggle(b, DARK_COLORS, Theme::light);
    // same_items compares items without their ids, so a redraw with new ids still matches, while a
    // different state does not.
    draw_theme_toggle(b, DARK_COLORS, Theme::dark);  // ids now differ from a's
    EXPECT_TRUE(a.same_items(b));
    draw_theme_toggle(b, DARK_COLORS, Theme::light);
    EXPECT_FALSE(a.same_items(b));
}
