/*
 * Tests the drawing kit, which records shapes into a DisplayList instead of painting them. The
 * areas covered are colour mixing and parsing, hit testing over boxes, rounded and pill shapes,
 * the canvas button, the app logo and switch colours. Each test draws into a list and reads the
 * stored items back in insertion order, because the helpers append shapes and return the id of the
 * last one. Expected coordinates are literal, so any change to an inset or rounding rule shows up
 * as a point mismatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "core/draw/draw_context.h"
#include "core/draw/kit.h"

namespace tovrin::draw {
namespace {

// std::get throws if the item holds another shape, which fails the test instead of reading the
// wrong type.
const Polygon& polygon_of(const Item& item) { return std::get<Polygon>(item.shape); }

// --- colours ---------------------------------------------------------------------------

struct MixCase {
    const char* color;
    const char* target;
    double amount;
    const char* expected;
};

class MixColorKit : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixColorKit, MixesOrReturnsUnreadableColourUnchanged) {
    const MixCase& c = GetParam();
    // Each channel moves from colour toward target by amount and the fraction is dropped. Red 0x3b
    // (59) toward black by 0.12 gives 59 - 7.08 = 51.92, kept as 0x33.
    EXPECT_EQ(_mix_color(c.color, c.target, c.amount), c.expected);
}

// Leading '#' characters are stripped and the first six hex digits are read case-insensitively, so
// a doubled '#', a missing '#' or extra trailing characters still mix. Fewer than six digits, a
// non-hex digit or a colour name returns the first colour unchanged, even when only the target is
// unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixColorKit,
    ::testing::Values(MixCase{"#3b82f6", "#000000", 0.12, "#3372d8"},
                      MixCase{"#ABCDEF", "#ffffff", 0.0, "#abcdef"},
                      MixCase{"#000000", "#ffffff", 1.0, "#ffffff"},
                      MixCase{"##3b82f6", "#ffffff", 0.16, "#5a96f7"},
                      MixCase{"3B82F6", "#FFFFFF", 0.16, "#5a96f7"},
                      MixCase{"#3b82f6ff", "#ffffffzz", 0.16, "#5a96f7"},
                      MixCase{"#abc", "#ffffff", 0.5, "#abc"},
                      MixCase{"red", "#ffffff", 0.5, "red"},
                      MixCase{"", "#ffffff", 0.5, ""},
                      MixCase{"#3b82fg", "#ffffff", 0.5, "#3b82fg"},
                      MixCase{"#3b82f6", "white", 0.5, "#3b82f6"},
                      MixCase{"#3b82f6", "#fff", 0.5, "#3b82f6"}));

TEST(MixColorKitDefaults, MixTowardWhiteBySixteenPercent) {
    // The defaults are white and 0.16, so 0x3b becomes 59 + 196 * 0.16 = 90.36, which gives 0x5a.
    EXPECT_EQ(_mix_color("#3b82f6"), "#5a96f7");
}

TEST(DrawKitColors, HexRgbaReadsColourAndFallsBackToWhite) {
    using Rgba = std::array<std::uint8_t, 4>;
    // An unparsable colour gives white, and the alpha argument (255 by default) is kept either
    // way.
    EXPECT_EQ(_hex_rgba(""), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(_hex_rgba("#102030", 128), (Rgba{16, 32, 48, 128}));
    EXPECT_EQ(_hex_rgba("#AbCdEf"), (Rgba{171, 205, 239, 255}));
    EXPECT_EQ(_hex_rgba("navy", 7), (Rgba{255, 255, 255, 7}));
    EXPECT_EQ(_hex_rgba("#123", 9), (Rgba{255, 255, 255, 9}));
}

// --- hit test --------------------------------------------------------------------------

TEST(DrawKitHitTest, FirstContainingPairWinsEdgesIncludedPairsWithoutBoundsSkipped) {
    // Bounds read as x1, y1, x2, y2. Items are tried in order, and an entry without bounds never
    // matches.
    const std::vector<std::pair<std::string, std::optional<Bounds>>> items = {
        {"none", std::nullopt},
        {"a", Bounds{0, 0, 10, 10}},
        {"b", Bounds{5, 5, 20, 20}},
    };
    EXPECT_EQ(hit_test_bounds(7, 7, items), "a");     // overlap
    EXPECT_EQ(hit_test_bounds(10, 10, items), "a");   // corner of a
    EXPECT_EQ(hit_test_bounds(0, 0, items), "a");
    EXPECT_EQ(hit_test_bounds(20, 12, items), "b");   // right edge of b
    EXPECT_EQ(hit_test_bounds(15, 15, items), "b");
    // Edges count as inside, but 20.5 lies just past b's right edge.
    EXPECT_EQ(hit_test_bounds(20.5, 12, items), std::nullopt);
    EXPECT_EQ(hit_test_bounds(-0.1, 3, items), std::nullopt);
    EXPECT_EQ(hit_test_bounds(3, 3, {}), std::nullopt);
}

// --- shapes ----------------------------------------------------------------------------

TEST(DrawKitShapes, RoundedRectIsTwelvePointSmoothedPolygon) {
    DisplayList canvas;
    // The twelve points come in threes around each corner. Radius 16 moves the straight ends in
    // from x1 = 10 to 26 and from y1 = 20 to 36, and the corner itself is the middle control point
    // that smoothing rounds off.
    const ItemId id = _rounded_rect(canvas, 10, 20, 110, 60, 16, {"#123456", {}, 1, {}});
    ASSERT_EQ(canvas.items().size(), 1u);
    const Polygon& poly = polygon_of(*canvas.find(id));
    const std::vector<Point> expected = {
        {26, 20}, {94, 20}, {110, 20}, {110, 36}, {110, 44}, {110, 60},
        {94, 60}, {26, 60}, {10, 60},  {10, 44},  {10, 36},  {10, 20},
    };
    EXPECT_EQ(poly.points, expected);
    EXPECT_TRUE(poly.smooth);
    EXPECT_EQ(poly.fill, "#123456");
    EXPECT_EQ(poly.outline, "");
}

TEST(DrawKitShapes, RoundedRectPassesOutlineAndTags) {
    DisplayList canvas;
    const ItemId id = _rounded_rect(canvas, 0, 0, 40, 20, 6, {"", "#abcdef", 2.5, {"card", "hover"}});
    const Item& item = *canvas.find(id);
    const Polygon& poly = polygon_of(item);
    EXPECT_EQ(poly.fill, "");
    EXPECT_EQ(poly.outline, "#abcdef");
    EXPECT_EQ(poly.outline_width, 2.5);
    EXPECT_EQ(item.tags, (std::vector<std::string>{"card", "hover"}));
}

// Capsules as (oval, oval, rectangle) boxes with their fill.
using Capsule = std::tuple<Bounds, Bounds, Bounds, std::string>;

// Reads the list in triples of left oval, right oval and middle rectangle, ignoring one or two
// leftover items. It also checks that each piece has no outline and that all three share one fill.
std::vector<Capsule> capsules(const DisplayList& canvas) {
    std::vector<Capsule> out;
    const auto& items = canvas.items();
    for (std::size_t i = 0; i + 2 < items.size(); i += 3) {
        const auto& left = std::get<Oval>(items[i].shape);
        const auto& right = std::get<Oval>(items[i + 1].shape);
        const auto& middle = std::get<Rectangle>(items[i + 2].shape);
        EXPECT_EQ(left.outline, "");
        EXPECT_EQ(right.outline, "");
        EXPECT_EQ(middle.outline, "");
        EXPECT_EQ(left.fill, middle.fill);
        EXPECT_EQ(right.fill, middle.fill);
        out.emplace_back(left.box, right.box, middle.box, middle.fill);
    }
    return out;
}

TEST(DrawKitShapes, PillRectWithoutOutlineIsOneCapsule) {
    DisplayList canvas;
    // Height 20 gives radius 10: two end ovals 20 wide and a rectangle from x1 + 10 to x2 - 10.
    // The id returned is the last item, which is the rectangle.
    const ItemId id = _pill_rect(canvas, 0, 0, 100, 20, "#111111");
    ASSERT_EQ(canvas.items().size(), 3u);
    EXPECT_EQ(id, canvas.items().back().id);
    EXPECT_EQ(capsules(canvas),
              (std::vector<Capsule>{{{0, 0, 20, 20}, {80, 0, 100, 20}, {10, 0, 90, 20}, "#111111"}}));
}

TEST(DrawKitShapes, PillRectWithOutlineDrawsOutlineCapsuleThenInsetFill) {
    DisplayList canvas;
    // Outline width 3 first draws a full capsule in the outline colour, then a second capsule in
    // the fill colour inset by 3. The inner radius is 7, so its rectangle still spans 3 + 7 = 10
    // to 90.
    const ItemId id = _pill_rect(canvas, 0, 0, 100, 20, "#111111", "#222222", 3);
    ASSERT_EQ(canvas.items().size(), 6u);
    EXPECT_EQ(id, canvas.items().back().id);
    EXPECT_EQ(capsules(canvas), (std::vector<Capsule>{
                                    {{0, 0, 20, 20}, {80, 0, 100, 20}, {10, 0, 90, 20}, "#222222"},
                                    {{3, 3, 17, 17}, {83, 3, 97, 17}, {10, 3, 90, 17}, "#111111"},
                                }));
}

TEST(DrawKitShapes, PillRectInsetAndRadiusNeverBelowOne) {
    DisplayList thin_outline;
    // The inset of 0.25 is raised to 1, so height 10 gives inner ovals {1,1,9,9} and a rectangle
    // from 1 + 4 = 5 to 45.
    _pill_rect(thin_outline, 0, 0, 50, 10, "#111111", "#222222", 0.25);
    const auto inset = capsules(thin_outline);
    ASSERT_EQ(inset.size(), 2u);
    EXPECT_EQ(inset[1], (Capsule{{1, 1, 9, 9}, {41, 1, 49, 9}, {5, 1, 45, 9}, "#111111"}));

    DisplayList flat;
    // Height 1 would give radius 0.5, but it is raised to 1, so the ovals are 2 wide and 1 high.
    _pill_rect(flat, 0, 0, 50, 1, "#111111");
    EXPECT_EQ(capsules(flat), (std::vector<Capsule>{{{0, 0, 2, 1}, {48, 0, 50, 1}, {1, 0, 49, 1}, "#111111"}}));
}

// --- canvas button ---------------------------------------------------------------------

struct ButtonHeightCase {
    double height;
    double radius;
    bool shine;
};

class DrawKitButtonHeight : public ::testing::TestWithParam<ButtonHeightCase> {};

TEST_P(DrawKitButtonHeight, RadiusAndShineFollowHeight) {
    const auto [height, radius, shine] = GetParam();
    DisplayList canvas;
    draw_canvas_button(canvas, {10, 10, 110, 10 + height}, "Go", "#3b82f6");
    ASSERT_EQ(canvas.items().size(), shine ? 3u : 2u);
    const Polygon& body = polygon_of(canvas.items()[0]);
    EXPECT_EQ(body.points[0], (Point{10 + radius, 10}));
    EXPECT_EQ(body.points[2], (Point{110, 10}));
    if (shine) {
        const Polygon& s = polygon_of(canvas.items()[1]);
        // The shine is inset 4 at the sides and 3 from the top, reaches at least 8 below the top,
        // and uses half the body radius rounded down.
        const double shine_bottom = 10 + std::max(8.0, std::floor(height / 2));
        const double shine_radius = std::floor(radius / 2);
        EXPECT_EQ(s.points[0], (Point{14 + shine_radius, 13}));
        EXPECT_EQ(s.points[5], (Point{106, shine_bottom}));
        EXPECT_EQ(s.outline, "");
    }
    const auto& text = std::get<Text>(canvas.items().back().shape);
    // The label is centred in the box with y rounded down: a box from 10 to 35 gives floor(45 / 2)
    // = 22.
    EXPECT_EQ(text.at, (Point{60, std::floor((20 + height) / 2)}));
}

// The radius is half the height rounded down, capped at 15, so 25 gives 12 and 61 gives 15. The
// shine appears only from height 18, which is why 16 and 17 give two items.
INSTANTIATE_TEST_SUITE_P(Heights, DrawKitButtonHeight,
                         ::testing::Values(ButtonHeightCase{16, 8, false}, ButtonHeightCase{17, 8, false},
                                           ButtonHeightCase{18, 9, true}, ButtonHeightCase{25, 12, true},
                                           ButtonHeightCase{40, 15, true}, ButtonHeightCase{61, 15, true}));

TEST(DrawKitButton, FillOutlineAndShineColoursPerState) {
    struct Case {
        bool hover, pressed;
        const char* fill;
    };
    // Rest and hover are shaded until the white label reads at 4.5:1, which makes them (and
    // pressed) one blue: hover then darkens rest, and pressed darkens hover.
    for (const Case c : {Case{false, false, "#1e6ff5"}, Case{true, false, "#195dcd"},
                         Case{false, true, "#154eac"}, Case{true, true, "#154eac"}}) {
        SCOPED_TRACE(std::string("hover ") + (c.hover ? "on" : "off") + ", pressed " + (c.pressed ? "on" : "off"));
        DisplayList canvas;
        draw_canvas_button(canvas, {0, 0, 100, 40}, "Go", "#3b82f6", c.hover, c.pressed);
        const Polygon& body = polygon_of(canvas.items()[0]);
        const Polygon& shine = polygon_of(canvas.items()[1]);
        // Outline and shine come from the state fill, not from the given colour, by mixing toward
        // white by 0.1 and by 0.12.
        EXPECT_EQ(body.fill, c.fill);
        EXPECT_EQ(body.outline, _mix_color(c.fill, "#ffffff", 0.1));
        EXPECT_EQ(shine.fill, _mix_color(c.fill, "#ffffff", 0.12));
    }
    // Pressed outline and shine, worked out by hand.
    DisplayList canvas;
    draw_canvas_button(canvas, {0, 0, 100, 40}, "Go", "#3b82f6", true, true);
    // Red channel: 0x15 (21) + 234 * 0.1 = 44.4, kept as 0x2c.
    EXPECT_EQ(polygon_of(canvas.items()[0]).outline, "#2c5fb4");
    EXPECT_EQ(polygon_of(canvas.items()[1]).fill, "#3163b5");
}

TEST(DrawKitButton, TextIsWhiteInGivenFontOrSegoeUiOfFontSize) {
    DisplayList canvas;
    draw_canvas_button(canvas, {0, 0, 80, 30}, "Open", "#22c55e");
    draw_canvas_button(canvas, {0, 0, 80, 30}, "Open", "#22c55e", false, false, Font{"Consolas", 10, false});
    draw_canvas_button(canvas, {0, 0, 80, 30}, "Open", "#22c55e", false, false, Font{"Consolas", 10, false}, 11);
    std::vector<Font> fonts;
    for (const auto& item : canvas.items()) {
        if (const auto* t = std::get_if<Text>(&item.shape)) {
            EXPECT_EQ(t->text, "Open");
            EXPECT_EQ(t->fill, "#ffffff");
            EXPECT_EQ(t->anchor, Anchor::center);
            fonts.push_back(t->font);
        }
    }
    // With no font, the default bold family at size 8 is used, and a given font is used as is. A
    // trailing size argument replaces the given font with the default bold family at that size.
    EXPECT_EQ(fonts, (std::vector<Font>{{"Segoe UI", 8, true}, {"Consolas", 10, false}, {"Segoe UI", 11, true}}));
}

// --- logo ------------------------------------------------------------------------------

TEST(DrawKitLogo, FallbackMarkCentredInHeaderCanvas) {
    DisplayList canvas;
    canvas.add(Text{});  // left from a previous draw
    draw_app_logo(canvas, 72, 76, false);
    const auto& items = canvas.items();
    // The stale item is gone, so the call clears the canvas before drawing. The false flag selects
    // the drawn mark instead of the image.
    ASSERT_EQ(items.size(), 4u);
    const auto& r1 = std::get<Rectangle>(items[0].shape);
    // With centre (36, 38), the first bar spans x from cx - 19 to cx - 8 and y from cy - 18 to cy
    // + 18.
    EXPECT_EQ(r1.box, (Bounds{17, 20, 28, 56}));
    EXPECT_EQ(r1.fill, "#1d4ed8");
    EXPECT_EQ(r1.outline, "#60a5fa");
    const auto& r2 = std::get<Rectangle>(items[1].shape);
    EXPECT_EQ(r2.box, (Bounds{44, 20, 55, 56}));
    EXPECT_EQ(r2.fill, "#60a5fa");
    EXPECT_EQ(r2.outline, "#bfdbfe");
    const Polygon& q1 = polygon_of(items[2]);
    EXPECT_EQ(q1.points, (std::vector<Point>{{28, 33}, {44, 24}, {55, 33}, {39, 42}}));
    EXPECT_EQ(q1.fill, "#38bdf8");
    const Polygon& q2 = polygon_of(items[3]);
    EXPECT_EQ(q2.points, (std::vector<Point>{{17, 43}, {33, 52}, {44, 43}, {28, 34}}));
    EXPECT_EQ(q2.fill, "#2563eb");
    for (const Polygon* q : {&q1, &q2}) {
        EXPECT_EQ(q->outline, "");
        EXPECT_FALSE(q->smooth);
    }
}

TEST(DrawKitLogo, ImagePlacedAtCentreOrDefaultCentreWhenSizeUnknown) {
    struct Case {
        int width, height;
        Point centre;
    };
    // A size of 0 counts as unknown and centres at 26. Otherwise the centre is half the size
    // rounded down but at least 1, so 1x1 gives (1, 1) and 9x3 gives (4, 1).
    for (const Case c : {Case{72, 76, {36, 38}}, Case{0, 0, {26, 26}}, Case{1, 1, {1, 1}}, Case{9, 3, {4, 1}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        DisplayList canvas;
        draw_app_logo(canvas, c.width, c.height, true);
        ASSERT_EQ(canvas.items().size(), 1u);
        const auto& image = std::get<Image>(canvas.items()[0].shape);
        EXPECT_EQ(image.key, "logo");
        EXPECT_EQ(image.at, c.centre);
        EXPECT_EQ(image.anchor, Anchor::center);
    }
    DisplayList canvas;
    draw_app_logo(canvas, 0, 0, false);
    // The drawn mark uses the same default centre: 26 - 19 = 7 and 26 - 18 = 8.
    EXPECT_EQ(std::get<Rectangle>(canvas.items()[0].shape).box, (Bounds{7, 8, 18, 44}));
}

// --- switch colours --------------------------------------------------------------------

TEST(DrawKitSwitch, ShellAndTrackColoursPerStateAndTheme) {
    struct Case {
        const char* theme;
        bool active, hover, pressed;
        const char* shell;
        std::string track;
    };
    // Tracks the white ON / OFF label would not read on are the nearest shade that it does.
    for (const Case& c : {
             Case{"dark", true, false, false, "#272b32", label_fill("#368fd7")},
             Case{"dark", false, false, false, "#272b32", "#404753"},
             Case{"dark", true, true, false, "#34373e", label_fill("#4a9adb")},
             Case{"dark", true, false, true, "#272b32", "#2e7ab8"},
             Case{"dark", true, true, true, "#34373e", label_fill("#3f84bc")},
             Case{"dark", false, true, true, "#34373e", "#474c56"},
             Case{"light", true, false, false, "#f2f5f9", "#226fca"},
             Case{"light", false, true, false, "#f2f6f9", label_fill("#c2c9d2")},
         }) {
        SCOPED_TRACE(std::string(c.theme) + (c.active ? " on" : " off") + (c.hover ? " hover" : "") +
                     (c.pressed ? " pressed" : ""));
        // In these cases the shell depends only on theme and hover, while the track also follows
        // active and pressed. Tracks wrapped in label_fill are the ones shaded for the white
        // label.
        const SwitchColors colors =
            switch_colors(palette_for(theme_from_setting(c.theme)), c.active, c.hover, c.pressed);
        EXPECT_EQ(colors.shell, c.shell);
        EXPECT_EQ(colors.track, c.track);
    }
}

}  // namespace
}  // namespace tovrin::draw
