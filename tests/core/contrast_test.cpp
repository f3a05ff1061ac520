#include "core/look/contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/draw/kit.h"
#include "core/look/shell_drawing.h"
#include "core/tools/tool_kit.h"

namespace tovrin {
namespace {

TEST(Contrast, RatiosMatchTheWcagFormula) {
    EXPECT_NEAR(contrast_ratio("#000000", "#ffffff"), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio("#ffffff", "#000000"), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio("#777777", "#777777"), 1.0, 1e-9);
    // Published reference values (WebAIM): #767676 on white is the lightest grey at 4.5:1.
    EXPECT_NEAR(contrast_ratio("#767676", "#ffffff"), 4.54, 0.01);
    EXPECT_NEAR(contrast_ratio("#777777", "#ffffff"), 4.48, 0.01);
    EXPECT_NEAR(contrast_ratio("#2563eb", "#ffffff"), 5.17, 0.01);
    EXPECT_NEAR(relative_luminance("#ff0000"), 0.2126, 1e-9);
    EXPECT_EQ(contrast_ratio("#12345", "#ffffff"), 0);
    EXPECT_EQ(contrast_ratio("blue", "#ffffff"), 0);
    EXPECT_EQ(required_ratio(Legibility::text), 4.5);
    EXPECT_EQ(required_ratio(Legibility::large_text), 3.0);
    EXPECT_EQ(required_ratio(Legibility::icon), 3.0);
}

TEST(Contrast, ShadeKeepsPassingColoursAndMovesOthersTheLeast) {
    EXPECT_EQ(shade_to_contrast("#2563eb", {"#ffffff"}, 4.5), "#2563eb");
    EXPECT_EQ(shade_to_contrast("#777777", {"#ffffff"}, 4.5), "#767676");  // one step darker
    EXPECT_EQ(shade_to_contrast("#888888", {"#000000"}, 21), "#ffffff");
    EXPECT_EQ(shade_to_contrast("not a colour", {"#ffffff"}, 4.5), "not a colour");
    // Light text on a dark card is lightened, dark text on a pale card darkened.
    const std::string lighter = shade_to_contrast("#334155", {"#030b18"}, 4.5);
    EXPECT_GT(relative_luminance(lighter), relative_luminance("#334155"));
    EXPECT_GE(contrast_ratio(lighter, "#030b18"), 4.5);
    const std::string darker = shade_to_contrast("#cbd5e1", {"#e9eef6", "#d1d6dd"}, 4.5);
    EXPECT_LT(relative_luminance(darker), relative_luminance("#cbd5e1"));
    EXPECT_GE(contrast_ratio(darker, "#e9eef6"), 4.5);
    EXPECT_GE(contrast_ratio(darker, "#d1d6dd"), 4.5);
    // Hue kept: blue stays the strongest channel.
    const std::string blue = draw::label_fill("#22d3ee");
    EXPECT_GE(contrast_ratio(blue, "#ffffff"), 4.5);
    EXPECT_GT(std::stoi(blue.substr(5, 2), nullptr, 16), std::stoi(blue.substr(1, 2), nullptr, 16));
}

// Every pair the program draws reads in both themes.
TEST(Contrast, EveryDrawnPairIsLegibleInBothThemes) {
    for (const auto* palette : {&DARK_COLORS, &LIGHT_COLORS}) {
        const auto pairs = contrast_pairs(*palette);
        ASSERT_GT(pairs.size(), 50u);
        double lowest = 21;
        for (const auto& pair : pairs) {
            EXPECT_TRUE(pair.passes()) << (palette == &DARK_COLORS ? "dark " : "light ") << pair.where << ": "
                                       << pair.text << " on " << pair.background << " = " << pair.ratio();
            lowest = std::min(lowest, pair.ratio());
        }
        RecordProperty(palette == &DARK_COLORS ? "lowest_dark" : "lowest_light", std::to_string(lowest));
    }
}

// The theme colours that were moved for legibility are the nearest shades of the colours the
// drawings had, against every background they are drawn on; the dark theme keeps its own.
TEST(Contrast, MovedColoursAreTheNearestLegibleShades) {
    auto light = [](const char* key) { return palette_color(LIGHT_COLORS, key); };
    const std::string soft = light("card_soft");
    const std::string hover = draw::_mix_color(soft, "#ffffff", 0.085);
    const std::string pressed = draw::_mix_color(soft, "#000000", 0.10);
    const std::string odd = draw::_mix_color(light("input"), light("card"), 0.28);
    struct Moved {
        const char* key;
        const char* dark_and_original;
        std::string light;
    };
    const Moved moved[] = {
        {"row_caption", "#cbd5e1", shade_to_contrast("#cbd5e1", {soft, pressed, draw::_mix_color(soft, "#ffffff", 0.07)}, 4.5)},
        {"row_caption_hover", "#e5e7eb", shade_to_contrast("#e5e7eb", {hover, draw::_mix_color(hover, "#000000", 0.10)}, 4.5)},
        {"card_caption", "#d8dee8", shade_to_contrast("#d8dee8", {soft, pressed}, 4.5)},
        {"action_hover", "#fde68a", shade_to_contrast("#fde68a", {light("input")}, 4.5)},
        {"clock_hand", "#e0f2fe", shade_to_contrast("#e0f2fe", {light("card")}, 3)},
        {"vendor_system_text", "#dbeafe", shade_to_contrast("#dbeafe", {light("input"), odd}, 4.5)},
        {"vendor_chip_text", "#ede9fe", shade_to_contrast("#ede9fe", {light("input"), odd}, 4.5)},
        // The promotion card is dark in both themes; the light theme drew its own subtext and accent there.
        {"banner_subtext", "#d8dee8", shade_to_contrast(light("subtext"), {PROMO_CARD_BG}, 4.5)},
        {"banner_accent", "#3b82f6", shade_to_contrast(light("accent"), {PROMO_CARD_BG}, 4.5)},
    };
    for (const auto& m : moved) {
        EXPECT_EQ(palette_color(DARK_COLORS, m.key), m.dark_and_original) << m.key;
        EXPECT_EQ(light(m.key), m.light) << m.key;
    }
    // The tool windows are dark in both themes: their disabled label and selection were moved the same way.
    EXPECT_EQ(extra_tools::DISABLED_TEXT, shade_to_contrast("#929aa8", {extra_tools::DISABLED_FILL}, 4.5));
    EXPECT_EQ(extra_tools::SELECTION_BG, shade_to_contrast(extra_tools::BLUE, {extra_tools::TEXT}, 4.5));
    // Both palettes name the same colours.
    ASSERT_EQ(DARK_COLORS.size(), LIGHT_COLORS.size());
    for (const auto& [key, value] : DARK_COLORS) EXPECT_TRUE(LIGHT_COLORS.count(key)) << key;
}

TEST(Contrast, ButtonFacesAreShadedOnlyWhenTheirLabelWouldNotRead) {
    EXPECT_EQ(draw::label_fill("#2563eb"), "#2563eb");
    EXPECT_EQ(draw::label_fill("#454c59"), "#454c59");
    for (const char* fill : {"#c8d0dc", "#3b82f6", "#d97706", "#22d3ee", "#84cc16"}) {
        const std::string face = draw::label_fill(fill);
        EXPECT_NE(face, fill);
        EXPECT_GE(contrast_ratio(face, draw::LABEL_ON_FILL), 4.5) << fill;
        EXPECT_LT(contrast_ratio(face, draw::LABEL_ON_FILL), 4.7) << fill;  // no darker than needed
    }
    // The button drawing uses that face.
    draw::DisplayList canvas;
    draw::draw_canvas_button(canvas, {0, 0, 90, 26}, "Retirer", palette_color(LIGHT_COLORS, "line"));
    bool found = false;
    for (const auto& item : canvas.items())
        if (const auto* poly = std::get_if<draw::Polygon>(&item.shape); poly && poly->fill == draw::label_fill("#c8d0dc"))
            found = true;
    EXPECT_TRUE(found);
}

// Shading for the label must not cost a button its hover and pressed looks: the three faces of
// every button colour read under the label and are told apart, in both themes and in the tool
// windows.
TEST(Contrast, EveryButtonStateShowsAndReads) {
    struct Faces {
        std::string where;
        draw::ButtonFaces faces;
    };
    std::vector<Faces> all;
    for (const auto* palette : {&DARK_COLORS, &LIGHT_COLORS})
        for (const char* key : {"accent", "accent_hover", "line", "warn", "good", "danger"})
            all.push_back({std::string("button ") + key, draw::button_faces(palette_color(*palette, key))});
    std::vector<std::string_view> tool_colors{extra_tools::BLUE, extra_tools::GREEN, extra_tools::ORANGE,
                                              extra_tools::RED, extra_tools::SLATE};
    draw::DisplayList button;
    const auto face_of = [&button](std::string_view color, extra_tools::ToolButtonLook look) {
        extra_tools::draw_tool_button(button, "Ok", color, 120, look);
        return std::get<draw::Polygon>(button.items().at(0).shape).fill;
    };
    for (std::string_view color : tool_colors)
        all.push_back({"tool button " + std::string(color),
                       {face_of(color, {}), face_of(color, {.hover = true}), face_of(color, {.hover = true, .pressed = true})}});
    for (const auto& [where, f] : all) {
        SCOPED_TRACE(where);
        for (const std::string& face : {f.rest, f.hover, f.pressed})
            EXPECT_GE(contrast_ratio(face, draw::LABEL_ON_FILL), 4.5) << face;
        EXPECT_GE(contrast_ratio(f.rest, f.hover), draw::FACE_STEP_RATIO) << f.rest << " / " << f.hover;
        EXPECT_GE(contrast_ratio(f.rest, f.pressed), draw::FACE_STEP_RATIO) << f.rest << " / " << f.pressed;
        EXPECT_GE(contrast_ratio(f.hover, f.pressed), draw::FACE_STEP_RATIO) << f.hover << " / " << f.pressed;
    }
    // Faces that were apart already keep their own colours.
    const draw::ButtonFaces kept = draw::label_faces("#1e3a8a", "#2563eb", "#172554");
    EXPECT_EQ(kept.rest, "#1e3a8a");
    EXPECT_EQ(kept.hover, "#2563eb");
    EXPECT_EQ(kept.pressed, "#172554");
}

}  // namespace
}  // namespace tovrin
