/*
 * Shared drawing helpers on a DisplayList. Colour texts are parsed into channels, mixed and
 * written back as "#rrggbb". Rounded rectangles and pills are built from smoothed polygons, ovals
 * and rectangles. Button and switch colours are shaded through the contrast helpers so a white
 * label stays readable. Unreadable colours never stop a drawing: the colour functions return the
 * input colour or white instead.
 */
#include "core/draw/kit.h"

#include <algorithm>
#include <cmath>

#include "core/look/contrast.h"

namespace tovrin::draw {

namespace {

// -1 marks a character that is not a hex digit, so parse_rgb can reject the text.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::array<int, 3>> parse_rgb(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() < 6) return std::nullopt;
    std::array<int, 3> rgb{};
    for (int i = 0; i < 3; ++i) {
        const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        rgb[i] = hi * 16 + lo;
    }
    return rgb;
}

// Channels are clamped before formatting and written in lower case, e.g. {300, -5, 16} gives
// "#ff0010".
std::string format_rgb(const std::array<int, 3>& rgb) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (int v : rgb) {
        v = std::clamp(v, 0, 255);
        out += digits[v / 16];
        out += digits[v % 16];
    }
    return out;
}

// Integer division of canvas lengths, rounding down as the drawing rules expect.
double div(double value, double by) { return std::floor(value / by); }

// Two ovals of diameter 2r form the ends and a rectangle fills the space between their centres; r
// is at least 1, so a flat box still gets round ends. For y1 = 0 and y2 = 20, r = 10. The
// rectangle's id is returned.
ItemId capsule(DisplayList& canvas, double x1, double y1, double x2, double y2, const std::string& fill) {
    const double r = std::max(1.0, (y2 - y1) / 2);
    canvas.add(Oval{{x1, y1, x1 + 2 * r, y2}, fill, {}, 1});
    canvas.add(Oval{{x2 - 2 * r, y1, x2, y2}, fill, {}, 1});
    return canvas.add(Rectangle{{x1 + r, y1, x2 - r, y2}, fill, {}, 1});
}

}  // namespace

ItemId _rounded_rect(DisplayList& canvas, double x1, double y1, double x2, double y2, double radius,
                     const ShapeStyle& style) {
    const double r = radius;
    Polygon poly;
    // Each corner gives three points (the end of one edge, the corner itself, the start of the
    // next edge), going clockwise from the top edge. With smoothing, the corner point becomes the
    // control point of the arc between the two edge points.
    poly.points = {
        {x1 + r, y1}, {x2 - r, y1}, {x2, y1}, {x2, y1 + r}, {x2, y2 - r}, {x2, y2},
        {x2 - r, y2}, {x1 + r, y2}, {x1, y2}, {x1, y2 - r}, {x1, y1 + r}, {x1, y1},
    };
    poly.smooth = true;
    poly.fill = style.fill;
    poly.outline = style.outline;
    poly.outline_width = style.outline_width;
    return canvas.add(std::move(poly), style.tags);
}

ItemId _pill_rect(DisplayList& canvas, double x1, double y1, double x2, double y2, const std::string& fill,
                  const std::string& outline, double outline_width) {
    // With no outline, one capsule is drawn. With an outline, a capsule in the outline colour
    // comes first and the fill capsule is drawn over it, inset, so the outline shows as a ring
    // that many pixels wide.
    if (outline.empty()) return capsule(canvas, x1, y1, x2, y2, fill);
    capsule(canvas, x1, y1, x2, y2, outline);
    const double inset = std::max(1.0, outline_width);
    return capsule(canvas, x1 + inset, y1 + inset, x2 - inset, y2 - inset, fill);
}

std::string _mix_color(std::string_view color, std::string_view target, double amount) {
    const auto source = parse_rgb(color);
    const auto toward = parse_rgb(target);
    if (!source || !toward) return std::string(color);
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const double s = (*source)[i], t = (*toward)[i];
        // amount is not clamped; format_rgb clamps the result. Mixing "#000000" toward "#ffffff"
        // by 0.5 gives floor(127.5) = 127 for each channel, so "#7f7f7f".
        out[i] = static_cast<int>(std::floor(s + (t - s) * amount));
    }
    return format_rgb(out);
}

std::array<std::uint8_t, 4> _hex_rgba(std::string_view color, std::uint8_t alpha) {
    // Empty counts as white; an unreadable colour gives white channels with the caller's alpha.
    const auto rgb = parse_rgb(color.empty() ? std::string_view("#ffffff") : color);
    if (!rgb) return {255, 255, 255, alpha};
    return {static_cast<std::uint8_t>((*rgb)[0]), static_cast<std::uint8_t>((*rgb)[1]),
            static_cast<std::uint8_t>((*rgb)[2]), alpha};
}

std::optional<std::string> hit_test_bounds(double x, double y,
                                           const std::vector<std::pair<std::string, std::optional<Bounds>>>& items) {
    // The first match wins, so where bounds overlap, earlier entries take precedence.
    for (const auto& [key, bounds] : items)
        if (bounds && bounds->contains(x, y)) return key;
    return std::nullopt;
}

std::string label_fill(std::string_view fill) { return shade_to_contrast(fill, {LABEL_ON_FILL}, 4.5); }

std::string placeholder_text(const Palette& palette) {
    // The grey is shaded against the palette's "input" colour, to the ratio required for text.
    return shade_to_contrast(PLACEHOLDER_TEXT, {palette_color(palette, "input")}, required_ratio(Legibility::text));
}

ButtonFaces label_faces(std::string_view rest, std::string_view hover, std::string_view pressed) {
    ButtonFaces faces{label_fill(rest), label_fill(hover), label_fill(pressed)};
    const auto apart = [](const std::string& a, const std::string& b) { return contrast_ratio(a, b) >= FACE_STEP_RATIO; };
    // Darker only ever raises the label's contrast, so these shades need no second check.
    const auto darker = [](const std::string& c) { return _mix_color(c, "#000000", 0.16); };
    // Hover too close to rest (below FACE_STEP_RATIO) is replaced by a darker rest.
    if (!apart(faces.hover, faces.rest)) faces.hover = darker(faces.rest);
    if (!apart(faces.pressed, faces.rest) || !apart(faces.pressed, faces.hover)) {
        // Pressed is compared with both faces. When it is too close to either, it is rebuilt from
        // whichever of hover and rest has the lower luminance, so it moves away from the darker
        // one.
        const std::string& base =
            relative_luminance(faces.hover) < relative_luminance(faces.rest) ? faces.hover : faces.rest;
        faces.pressed = darker(base);
    }
    return faces;
}

ButtonFaces button_faces(std::string_view color) {
    // Hover is the colour 16% toward white and pressed 14% toward black, before label_faces shades
    // them.
    return label_faces(color, _mix_color(color, "#ffffff", 0.16), _mix_color(color, "#000000", 0.14));
}

std::string button_face(std::string_view color, bool hover, bool pressed) {
    ButtonFaces faces = button_faces(color);
    if (pressed) return std::move(faces.pressed);
    if (hover) return std::move(faces.hover);
    return std::move(faces.rest);
}

void draw_canvas_button(DisplayList& canvas, const Bounds& bounds, const std::string& text, const std::string& color,
                        bool hover, bool pressed, const Font& font, std::optional<int> font_size) {
    const auto [x1, y1, x2, y2] = bounds;
    const double height = y2 - y1;
    const std::string fill = button_face(color, hover, pressed);
    // Radius is half the height, kept within 8 to 15: height 30 gives 15, 20 gives 10, 12 gives 8.
    // The outline is the face lightened by 10%.
    const double radius = std::max(8.0, std::min(15.0, div(height, 2)));
    _rounded_rect(canvas, x1, y1, x2, y2, radius, {fill, _mix_color(fill, "#ffffff", 0.1), 1, {}});
    // The highlight covers the upper half and is drawn only from 18 pixels of height: inset 4 at
    // the sides and 3 at the top, at least 8 pixels tall, with half the corner radius.
    if (height >= 18) {
        _rounded_rect(canvas, x1 + 4, y1 + 3, x2 - 4, y1 + std::max(8.0, div(height, 2)), div(radius, 2),
                      {_mix_color(fill, "#ffffff", 0.12), {}, 1, {}});
    }
    Text label;
    label.at = {div(x1 + x2, 2), div(y1 + y2, 2)};
    label.text = text;
    // An explicit font_size replaces font with bold Segoe UI at that size.
    label.font = font_size ? Font{"Segoe UI", *font_size, true} : font;
    // The label is always LABEL_ON_FILL; button_face already shaded the face for it.
    label.fill = std::string(LABEL_ON_FILL);
    canvas.add(std::move(label));
}

void draw_app_logo(DisplayList& canvas, int width, int height, bool has_logo_image) {
    canvas.clear();
    // A canvas of unknown size (0) centres the mark at (26, 26); otherwise at half the width and
    // height, at least 1.
    double cx = 26, cy = 26;
    if (width > 0 && height > 0) {
        cx = std::max(1, width / 2);
        cy = std::max(1, height / 2);
    }
    if (has_logo_image) {
        canvas.add(Image{{cx, cy}, "logo", Anchor::center});
        return;
    }
    // The vector mark is two bars and two four-point polygons placed relative to the centre.
    canvas.add(Rectangle{{cx - 19, cy - 18, cx - 8, cy + 18}, "#1d4ed8", "#60a5fa", 1});
    canvas.add(Rectangle{{cx + 8, cy - 18, cx + 19, cy + 18}, "#60a5fa", "#bfdbfe", 1});
    Polygon upper;
    upper.points = {{cx - 8, cy - 5}, {cx + 8, cy - 14}, {cx + 19, cy - 5}, {cx + 3, cy + 4}};
    upper.fill = "#38bdf8";
    canvas.add(std::move(upper));
    Polygon lower;
    lower.points = {{cx - 19, cy + 5}, {cx - 3, cy + 14}, {cx + 8, cy + 5}, {cx - 8, cy - 4}};
    lower.fill = "#2563eb";
    canvas.add(std::move(lower));
}

SwitchColors switch_colors(const Palette& palette, bool active, bool hover, bool pressed) {
    auto color = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    SwitchColors c;
    // Hover lightens the field colour more (13% instead of 7.5%) to form the shell.
    c.shell = _mix_color(color("input"), "#ffffff", hover ? 0.13 : 0.075);
    // On: the accent mixed 20% toward "good"; off: the "line" colour darkened by 6%. Hover and
    // pressed can both apply, one after the other.
    c.track = active ? _mix_color(color("accent"), color("good"), 0.2) : _mix_color(color("line"), "#000000", 0.06);
    if (hover) c.track = _mix_color(c.track, "#ffffff", 0.1);
    if (pressed) c.track = _mix_color(c.track, "#000000", 0.14);
    // label_fill comes last, so the ON / OFF label keeps its contrast after every state change.
    c.track = label_fill(c.track);
    return c;
}

}  // namespace tovrin::draw
