#pragma once
// The shared drawing operations: rounded shapes, colour arithmetic, canvas buttons, the logo.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/look/palette.h"
#include "core/draw/display_list.h"

namespace tovrin::draw {

struct ShapeStyle {
    std::string fill;
    std::string outline;  // empty: none
    double outline_width = 1;
    std::vector<std::string> tags;
};

// Closed polygon through the 12 corner points, smoothed; the visible corner radius is about r/2.
ItemId _rounded_rect(DisplayList& canvas, double x1, double y1, double x2, double y2, double radius,
                     const ShapeStyle& style = {});

// Capsule of radius max(1, (y2 - y1) / 2); with an outline colour, drawn twice (outline, then
// fill inset by max(1, outline_width)). Returns the last rectangle drawn.
ItemId _pill_rect(DisplayList& canvas, double x1, double y1, double x2, double y2, const std::string& fill,
                  const std::string& outline = {}, double outline_width = 1);

// Each channel floor(source + (target - source) * amount); unreadable colours return color unchanged.
std::string _mix_color(std::string_view color, std::string_view target = "#ffffff", double amount = 0.16);

// (r, g, b, alpha); empty counts as #ffffff, unreadable gives white.
std::array<std::uint8_t, 4> _hex_rgba(std::string_view color, std::uint8_t alpha = 255);

// First key whose bounds contain (x, y), edges included; pairs without bounds are skipped.
std::optional<std::string> hit_test_bounds(double x, double y,
                                           const std::vector<std::pair<std::string, std::optional<Bounds>>>& items);

// The label colour of buttons, toggles and initial discs.
inline constexpr std::string_view LABEL_ON_FILL = "#ffffff";

// fill, or the nearest shade of it that keeps LABEL_ON_FILL at 4.5:1 (the colours that already do
// are kept as they are).
std::string label_fill(std::string_view fill);

// The faces of a filled button under LABEL_ON_FILL, from the colours its look asks for in each
// state, each shaded for its label. Shading can make two states one colour (both reach the
// same shade); hover then darkens rest, and pressed darkens the darker of the two, so each
// state still shows. FACE_STEP_RATIO is the least contrast kept between two states.
struct ButtonFaces {
    std::string rest, hover, pressed;
};
inline constexpr double FACE_STEP_RATIO = 1.12;
ButtonFaces label_faces(std::string_view rest, std::string_view hover, std::string_view pressed);

// The faces of a canvas or soft button of colour color.
ButtonFaces button_faces(std::string_view color);

// The face of a button of colour color in a state (pressed wins over hover), shaded for its label.
std::string button_face(std::string_view color, bool hover, bool pressed);

// A button inside a caller's canvas, without events of its own.
void draw_canvas_button(DisplayList& canvas, const Bounds& bounds, const std::string& text, const std::string& color,
                        bool hover = false, bool pressed = false, const Font& font = Font{"Segoe UI", 8, true},
                        std::optional<int> font_size = std::nullopt);

// The header logo: the image keyed "logo" centred when has_logo_image, else the vector mark.
// width/height: the canvas's configured size (0 when unknown).
void draw_app_logo(DisplayList& canvas, int width, int height, bool has_logo_image);

// The hint of an empty e-mail field, and that grey shaded to read on the palette's field colour.
inline constexpr std::string_view PLACEHOLDER_TEXT = "#6b7280";
std::string placeholder_text(const Palette& palette);

// Colours of the Internet switch in palette; its ON / OFF label is LABEL_ON_FILL on the track,
// which is shaded for it.
struct SwitchColors {
    std::string shell;
    std::string track;
};
SwitchColors switch_colors(const Palette& palette, bool active, bool hover, bool pressed);

}  // namespace tovrin::draw
