/*
 * Pure helpers behind the tool windows: a hex colour lightener, window placement and a push button
 * painted into a display list. tool_window_geometry gives the first size from the golden ratio,
 * fit_tool_window may only enlarge it once the shell's size is known, and cascade_tool_window
 * shifts a copy for later windows of a kind. Each works from the screen size it is given.
 */
#include "core/tools/tool_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/draw/kit.h"

namespace tovrin::extra_tools {


std::string _lighten(std::string_view color, int amount) {
    // Only the exact "#rrggbb" form is parsed; short forms, names and colours with a bad digit
    // come back as given.
    if (color.size() != 7 || color[0] != '#') return std::string(color);
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = color[1 + 2 * i + j];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return std::string(color);
            value = value * 16 + digit;
        }
        // Clamping lets a negative amount darken: "#102030" with -32 gives 0, 0 and 16, so the
        // result is "#000010".
        channels[i] = std::clamp(value + amount, 0, 255);
    }
    char out[8];
    // Clamping keeps every channel to two hex digits, so '#', six digits and the terminator fill
    // the eight bytes exactly.
    std::snprintf(out, sizeof out, "#%02x%02x%02x", channels[0], channels[1], channels[2]);
    return out;
}

namespace {
ToolWindowGeometry centred(ToolWindowGeometry g, int screen_w, int screen_h) {
    // A window wider or taller than the screen is pinned to the top-left edge rather than given a
    // negative position.
    g.x = std::max(0, (screen_w - g.width) / 2);
    g.y = std::max(0, (screen_h - g.height) / 2);
    return g;
}
}  // namespace

ToolWindowGeometry tool_window_geometry(int width, std::optional<int> min_height, int screen_w, int screen_h) {
    ToolWindowGeometry g;
    const int golden = static_cast<int>(std::floor(width / PHI));
    // With width 920 on a 1366 x 768 screen: the golden height is floor(920 / PHI) = 568, the
    // width stays 920 (cap 1296), and the height stays 568 (cap 658).
    g.width = std::min(width, std::max(760, screen_w - 70));
    g.height = std::min(std::max(golden, min_height.value_or(0)), std::max(500, screen_h - 110));
    // Never larger than the screen's free area, so a large display scale cuts nothing off.
    g.width = std::min(g.width, screen_w);
    g.height = std::min(g.height, screen_h);
    // The minimum sizes never exceed the chosen size, even on a very small screen.
    g.min_width = std::min(760, g.width);
    g.min_height = std::min(500, g.height);
    return centred(g, screen_w, screen_h);
}

ToolWindowGeometry fit_tool_window(const ToolWindowGeometry& first, int shell_w, int shell_h, int screen_w,
                                   int screen_h) {
    ToolWindowGeometry g = first;
    // Each side becomes the larger of its first value and the shell's size plus 24, then is capped
    // to the screen less the margins.
    g.width = std::min(screen_w - 70, std::max(first.width, shell_w + 24));
    g.height = std::min(screen_h - 110, std::max(first.height, shell_h + 24));
    // Growing only: a screen smaller than the first size keeps the first size.
    g.width = std::max(g.width, first.width);
    g.height = std::max(g.height, first.height);
    return centred(g, screen_w, screen_h);
}

ToolWindowGeometry cascade_tool_window(const ToolWindowGeometry& g, int index, int screen_w, int screen_h) {
    ToolWindowGeometry out = g;
    // The offset repeats every five windows: index 7 gives (7 % 5) * 34 = 68 px right and down.
    const int step = (std::max(index, 0) % 5) * S4;
    // The std::min keeps the right edge on screen; the std::max never moves the window left of g.x
    // when it is already too wide.
    out.x = std::max(g.x, std::min(g.x + step, screen_w - g.width));
    out.y = std::max(g.y, std::min(g.y + step, screen_h - g.height));
    return out;
}

int tool_button_width(int width_chars) {
    // Ten characters give floor(82.0) = 82, raised to 92; fifteen give 123.
    return std::max(92, static_cast<int>(std::floor(width_chars * 8.2)));
}

void draw_tool_button(draw::DisplayList& canvas, std::string_view text, std::string_view color, int width,
                      const ToolButtonLook& look) {
    canvas.clear();
    draw::ButtonFaces faces = draw::label_faces(_lighten(color, 18), _lighten(color, 35), color);
    // The order of these three lines sets precedence: a disabled button ignores hover, and pressed
    // wins over both.
    std::string fill = std::move(look.hover ? faces.hover : faces.rest);
    if (!look.enabled) fill = std::string(DISABLED_FILL);
    if (look.pressed) fill = std::move(faces.pressed);
    const double w = width;
    draw::_rounded_rect(canvas, 2, 2, w - 2, 35, 11, {fill, _lighten(color, 48), 1, {}});
    draw::Line gloss;
    gloss.points = {{13, 6}, {w - 13, 6}};
    gloss.fill = _lighten(fill, 30);
    canvas.add(std::move(gloss));
    draw::Text label;
    label.at = {w / 2, 19};
    label.text = std::string(text);
    label.font = {"Segoe UI", 9, true};
    label.fill = std::string(look.enabled ? draw::LABEL_ON_FILL : DISABLED_TEXT);
    canvas.add(std::move(label));
}

}  // namespace tovrin::extra_tools
