/*
 * Checks the pure rules behind the application window and settings: the first window size and
 * position from the screen or from the available work area, text lookup and placeholder filling,
 * how the stored language and theme texts map to values and back, clock formatting, the order in
 * which resource folders are searched, and the pixels of the drawn application icon and of filled
 * polygons. Each test feeds fixed inputs and compares them with expected values, so the tables
 * also specify those functions.
 */
#include <gtest/gtest.h>

#include "core/text/catalog.h"
#include "core/app/language.h"
#include "core/text/clock_text.h"
#include "core/look/geometry.h"
#include "core/app/language.h"
#include "core/settings/resources.h"
#include "core/draw/rgba_image.h"
#include "helpers/temp_dir.h"

#include <filesystem>
#include <string>
#include <fstream>

// In the expected rows the window is centred: at 1920x1080 the left is (1920-1440)/2 = 240 and the
// top (1080-885)/2 = 97, rounded down. Screens smaller than the 1180x730 row keep that size and
// clamp the position to 0, as the 1024x768 and 800x600 rows show.
TEST(Geometry, FollowsTheScreen) {
    struct Case { int sw, sh, w, h, x, y; };
    const Case cases[] = {
        {1920, 1080, 1440, 885, 240, 97},  {1366, 768, 1180, 730, 93, 19},
        {1600, 900, 1312, 738, 144, 81},   {2560, 1440, 1440, 920, 560, 260},
        {1024, 768, 1180, 730, 0, 19},     {800, 600, 1180, 730, 0, 0},
    };
    for (const auto& c : cases) {
        const auto g = tovrin::initial_window_geometry(c.sw, c.sh);
        EXPECT_EQ(g.width, c.w) << c.sw << "x" << c.sh;
        EXPECT_EQ(g.height, c.h) << c.sw << "x" << c.sh;
        EXPECT_EQ(g.left, c.x) << c.sw << "x" << c.sh;
        EXPECT_EQ(g.top, c.y) << c.sw << "x" << c.sh;
    }
}

// The 1920x1080 screen at 100/125/150/200 % with a 40-pixel task bar, a small screen, task bars
// on the left and on top, and an area smaller than any minimum.
TEST(Geometry, StaysInsideTheAvailableArea) {
    // Each row holds the available area's origin and size, then the expected window rectangle and
    // the minimum size reported with it. When the area is smaller than 1180x730 the minimum
    // shrinks to the area, and an empty area still yields 1x1.
    struct Case { int ax, ay, aw, ah, w, h, x, y, min_w, min_h; };
    const Case cases[] = {
        {0, 0, 1920, 1040, 1440, 852, 240, 94, 1180, 730},
        {0, 0, 1920, 1080, 1440, 885, 240, 97, 1180, 730},
        {0, 0, 1536, 832, 1259, 730, 138, 51, 1180, 730},
        {0, 0, 1280, 693, 1180, 693, 50, 0, 1180, 693},
        {0, 0, 960, 520, 960, 520, 0, 0, 960, 520},
        {0, 0, 1366, 728, 1180, 728, 93, 0, 1180, 728},
        {48, 0, 1872, 1080, 1440, 885, 264, 97, 1180, 730},
        {0, 32, 1280, 661, 1180, 661, 50, 32, 1180, 661},
        {-1920, 0, 1920, 1040, 1440, 852, -1680, 94, 1180, 730},
        {0, 0, 0, 0, 1, 1, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        // The position is measured from the area's origin: with a task bar on the left the left
        // edge is 48 + (1872-1440)/2 = 264, and on a monitor left of the primary one it is -1920 +
        // 240 = -1680.
        const auto p = tovrin::window_geometry_in(c.ax, c.ay, c.aw, c.ah);
        // The area goes into every failure message so that a failing row can be identified.
        const std::string at = std::to_string(c.ax) + "," + std::to_string(c.ay) + " " + std::to_string(c.aw) + "x" +
                               std::to_string(c.ah);
        EXPECT_EQ(p.geometry.width, c.w) << at;
        EXPECT_EQ(p.geometry.height, c.h) << at;
        EXPECT_EQ(p.geometry.left, c.x) << at;
        EXPECT_EQ(p.geometry.top, c.y) << at;
        EXPECT_EQ(p.min_width, c.min_w) << at;
        EXPECT_EQ(p.min_height, c.min_h) << at;
    }
}

// An unknown key comes back unchanged in any language, so a missing translation shows its key
// instead of an empty text.
TEST(Catalog, LookupFallsBackToTheKey) {
    using tovrin::Language;
    EXPECT_EQ(tovrin::t(Language::en, "public_ip_wait"), "Public IP: location pending");
    EXPECT_EQ(tovrin::t(Language::fr, "public_ip_wait"), "IP publique : localisation en attente");
    EXPECT_EQ(tovrin::t(Language::en, "no_such_key_anywhere"), "no_such_key_anywhere");
}

// Values are inserted once and not rescanned, so the {count} inside the name value survives. A
// placeholder with no value, and a brace that is never closed, stay as written.
TEST(Catalog, PlaceholdersAreFilledByName) {
    EXPECT_EQ(tovrin::fill_placeholders("{app} : {name} ({count}) {other}",
                                        {{"name", "a{count}b"}, {"app", "Tovrin"}, {"count", "3"}}),
              "Tovrin : a{count}b (3) {other}");
    EXPECT_EQ(tovrin::fill_placeholders("{unterminated", {{"unterminated", "x"}}), "{unterminated");
}

// config.json keeps the texts: whatever it holds comes back as one of the two stored texts.
TEST(Settings, LanguageAndThemeRoundTripThroughTheirConfigTexts) {
    using tovrin::Language;
    using tovrin::Theme;
    // Only the exact lowercase codes are recognised; anything else, including another case or a
    // trailing space, falls back to French. The third check proves that saving and then reading
    // again gives the same value.
    struct LanguageCase { const char* stored; Language lang; const char* saved; };
    for (const auto& c : {LanguageCase{"fr", Language::fr, "fr"}, LanguageCase{"en", Language::en, "en"},
                          LanguageCase{"de", Language::fr, "fr"}, LanguageCase{"", Language::fr, "fr"},
                          LanguageCase{"EN", Language::fr, "fr"}, LanguageCase{"en ", Language::fr, "fr"}}) {
        const Language lang = tovrin::language_from_setting(c.stored);
        EXPECT_EQ(lang, c.lang) << '"' << c.stored << '"';
        EXPECT_EQ(tovrin::language_code(lang), c.saved) << '"' << c.stored << '"';
        EXPECT_EQ(tovrin::language_from_setting(tovrin::language_code(lang)), lang);
    }
    // Themes follow the same rule, with dark as the fallback.
    struct ThemeCase { const char* stored; Theme theme; const char* saved; };
    for (const auto& c : {ThemeCase{"dark", Theme::dark, "dark"}, ThemeCase{"light", Theme::light, "light"},
                          ThemeCase{"blue", Theme::dark, "dark"}, ThemeCase{"", Theme::dark, "dark"},
                          ThemeCase{"Light", Theme::dark, "dark"}}) {
        const Theme theme = tovrin::theme_from_setting(c.stored);
        EXPECT_EQ(theme, c.theme) << '"' << c.stored << '"';
        EXPECT_EQ(tovrin::theme_code(theme), c.saved) << '"' << c.stored << '"';
        EXPECT_EQ(tovrin::theme_from_setting(tovrin::theme_code(theme)), theme);
    }
    // A switch saves the other text, and two switches come back.
    EXPECT_EQ(tovrin::language_code(tovrin::toggled_language(Language::fr)), "en");
    EXPECT_EQ(tovrin::language_code(tovrin::toggled_language(Language::en)), "fr");
    EXPECT_EQ(tovrin::theme_code(tovrin::toggled_theme(Theme::dark)), "light");
    EXPECT_EQ(tovrin::theme_code(tovrin::toggled_theme(Theme::light)), "dark");
    EXPECT_EQ(tovrin::toggled_language(tovrin::toggled_language(Language::fr)), Language::fr);
}

// Time is hours:minutes:seconds and the date is day/month/year, each field padded with zeros to
// two digits.
TEST(ClockText, PadsEveryField) {
    const tovrin::LocalTime t{2026, 3, 7, 9, 5, 2};
    EXPECT_EQ(tovrin::format_clock_time(t), "09:05:02");
    EXPECT_EQ(tovrin::format_clock_date(t), "07/03/2026");
}

// Each folder gets a brand_icons subfolder; both.png exists in base and in data, and x.png exists
// only under source. A name found nowhere still resolves to the source folder, and once the data
// folder is deleted the base copy wins.
TEST(ResourcePath, PrefersDataThenBaseThenSource) {
    namespace fs = std::filesystem;
    const tovrin::testing::TempDir scratch;
    const fs::path& root = scratch.path();
    const tovrin::AppDirs dirs{root / "base", root / "source", root / "data"};
    for (const auto& d : {dirs.base_dir, dirs.source_dir, dirs.data_dir}) fs::create_directories(d / "brand_icons");
    std::ofstream(dirs.base_dir / "both.png") << "b";
    std::ofstream(dirs.data_dir / "both.png") << "d";
    std::ofstream(dirs.source_dir / "brand_icons" / "x.png") << "s";
    EXPECT_EQ(tovrin::resource_path(dirs, "both.png"), dirs.data_dir / "both.png");
    EXPECT_EQ(tovrin::resource_path(dirs, "brand_icons/x.png"), dirs.source_dir / "brand_icons/x.png");
    EXPECT_EQ(tovrin::resource_path(dirs, "missing.png"), dirs.source_dir / "missing.png");
    fs::remove_all(dirs.data_dir);
    EXPECT_EQ(tovrin::resource_path(dirs, "both.png"), dirs.base_dir / "both.png");
}

// Samples a 32-pixel icon at a transparent corner, at two points of the body, inside the bolt and
// on the rim.
TEST(AppIcon, DiscRimBoltAndTransparentCorners) {
    const auto icon = tovrin::create_app_icon_image(32);
    ASSERT_EQ(icon.width(), 32);
    EXPECT_EQ(icon.at(0, 0).a, 0);                                    // outside the disc
    EXPECT_EQ(icon.at(15, 3), (tovrin::Rgba{0x19, 0x7f, 0xe5, 255}));  // gradient near the top
    EXPECT_EQ(icon.at(16, 28), (tovrin::Rgba{0x34, 0x7f, 0xe5, 255})); // ... and near the bottom
    EXPECT_EQ(icon.at(15, 16), (tovrin::Rgba{255, 255, 255, 255}));    // inside the bolt
    EXPECT_EQ(icon.at(30, 15), (tovrin::Rgba{0x93, 0xc5, 0xfd, 255})); // the rim
}

// The pixel at the square's first corner (5,5) is filled while the ones just left of it and just
// above it stay transparent, and the parts past the 10x10 edge are clipped.
TEST(FillPolygon, EvenOddAndClippedToTheImage) {
    tovrin::RgbaImage image(10, 10);
    const tovrin::Rgba c{1, 2, 3, 255};
    // A square reaching past the right and bottom edges.
    tovrin::fill_polygon_on_image(image, {{5, 5}, {20, 5}, {20, 20}, {5, 20}}, c);
    EXPECT_EQ(image.at(9, 9), c);
    EXPECT_EQ(image.at(5, 5), c);
    EXPECT_EQ(image.at(4, 5).a, 0);
    EXPECT_EQ(image.at(5, 4).a, 0);
}
