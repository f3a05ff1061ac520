/*
 * Sizes and centres the main window. The first size is 82% of the screen, held between the minimum
 * and a 1440 x 920 cap. For an available area, that size is then clamped inside the area, with a
 * minimum no larger than the area.
 */
#include "core/look/geometry.h"

#include <algorithm>
#include <cmath>

namespace tovrin {

namespace {
// Halves rounding toward minus infinity, so -3 gives -2, as floor(-1.5) does.
int floor_div2(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
}  // namespace

WindowGeometry initial_window_geometry(int screen_w, int screen_h) {
    WindowGeometry g{};
    g.width = std::min(1440, std::max(MIN_WINDOW_WIDTH, static_cast<int>(std::floor(screen_w * 0.82))));
    g.height = std::min(920, std::max(MIN_WINDOW_HEIGHT, static_cast<int>(std::floor(screen_h * 0.82))));
    g.left = std::max(0, floor_div2(screen_w - g.width));
    g.top = std::max(0, floor_div2(screen_h - g.height));
    return g;
}

WindowPlacement window_geometry_in(int available_x, int available_y, int available_w, int available_h) {
    const int aw = std::max(1, available_w);
    const int ah = std::max(1, available_h);
    WindowGeometry g = initial_window_geometry(aw, ah);
    g.width = std::min(g.width, aw);
    g.height = std::min(g.height, ah);
    g.left = available_x + (aw - g.width) / 2;
    g.top = available_y + (ah - g.height) / 2;
    return {g, std::min(MIN_WINDOW_WIDTH, aw), std::min(MIN_WINDOW_HEIGHT, ah)};
}

}  // namespace tovrin
