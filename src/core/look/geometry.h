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

}  // namespace tovrin
