#pragma once

namespace tovrin {

struct WindowGeometry {
    int width;
    int height;
    int left;
    int top;
};

inline constexpr int MIN_WINDOW_WIDTH = 1180;
inline constexpr int MIN_WINDOW_HEIGHT = 730;

// First size and place of the main window on a screen of screen_w x screen_h pixels.
WindowGeometry initial_window_geometry(int screen_w, int screen_h);

struct WindowPlacement {
    WindowGeometry geometry;  // left and top in the same coordinates as the available area
    int min_width;
    int min_height;
};

// The main window inside a screen's available area (the screen less its task bars, in the
// units the toolkit lays out in): the first-size rule applied to that area, then clamped to it,
// with a minimum that never exceeds it.
WindowPlacement window_geometry_in(int available_x, int available_y, int available_w, int available_h);

}  // namespace tovrin
