#include "core/look/geometry.h"

#include <algorithm>
#include <cmath>

namespace tovrin {

namespace {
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

}  // namespace tovrin
