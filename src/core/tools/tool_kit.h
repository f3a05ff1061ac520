#pragma once
// The tool windows' look and layout rules: always dark, always French, spaced 8/13/21/34 px,
// sized by the golden ratio. The widgets are in gui/toolkit; these are their pure parts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/draw/display_list.h"

namespace tovrin::extra_tools {

inline constexpr std::string_view APP_NAME = "Tovrin";
inline constexpr double PHI = 1.61803398875;
inline constexpr int S1 = 8, S2 = 13, S3 = 21, S4 = 34;
inline constexpr std::string_view BG = "#111318";
inline constexpr std::string_view CARD = "#222732";
inline constexpr std::string_view TEXT = "#f9fafb";
inline constexpr std::string_view MUTED = "#a8b0bd";
inline constexpr std::string_view LINE = "#454c59";
inline constexpr std::string_view BLUE = "#3b82f6";
inline constexpr std::string_view GREEN = "#22c55e";
inline constexpr std::string_view ORANGE = "#f59e0b";
inline constexpr std::string_view RED = "#ef4444";
inline constexpr std::string_view DISABLED_STARTUP_KEY = "Software\\Tovrin\\DisabledStartup";
inline constexpr std::string_view FIELD_BG = "#161a22";
inline constexpr std::string_view HEADING_BG = "#2f3542";
inline constexpr std::string_view SLATE = "#475569";     // secondary buttons (refresh, remove)
inline constexpr std::string_view PANEL_BG = "#1b2029";  // the PDF panels, the update summary
inline constexpr std::string_view LIST_BG = "#121720";   // the PDF document list
inline constexpr std::string_view ACTION_BG = "#222833"; // the PDF action cards
inline constexpr std::string_view VALUE_CARD_BG = "#2f3542";  // the speed test figures
inline constexpr std::string_view DISABLED_FILL = "#3a404b";
inline constexpr std::string_view DISABLED_TEXT = "#a4abb6";  // #929aa8 lightened to read on DISABLED_FILL
// Behind selected TEXT: BLUE darkened until TEXT reads on it.
inline constexpr std::string_view SELECTION_BG = "#176bf4";
inline constexpr int DEFAULT_WINDOW_WIDTH = 920;

// "#rrggbb" with each channel raised by amount, capped at 255, lower-case; unreadable colours
// come back unchanged.
std::string _lighten(std::string_view color, int amount = 24);

struct ToolWindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    int min_width = 0, min_height = 0;
};
// The first placement: height max(width / PHI, min_height), both capped to the screen less
// 70 x 110 (never below 760 x 500, unless the screen itself is smaller), centred on the screen.
ToolWindowGeometry tool_window_geometry(int width, std::optional<int> min_height, int screen_w, int screen_h);
// Once the content is known: grown to the shell's requested size + 24, never shrunk, never past
// the screen less 70 x 110, centred again.
ToolWindowGeometry fit_tool_window(const ToolWindowGeometry& first, int shell_w, int shell_h, int screen_w,
                                   int screen_h);
// The placement of the index-th window of a kind open at once: moved S4 right and down per
// earlier one, starting over every fifth, never past the screen's right or bottom edge.
ToolWindowGeometry cascade_tool_window(const ToolWindowGeometry& g, int index, int screen_w, int screen_h);

inline constexpr int TOOL_BUTTON_HEIGHT = 38;
// max(92, floor(width_chars * 8.2)).
int tool_button_width(int width_chars);

struct ToolButtonLook {
    bool hover = false;
    bool pressed = false;
    bool enabled = true;
};
// The push button, cleared first; width is tool_button_width's result. Its face is color
// lightened for the state, then shaded (draw::label_fill) so the white label reads on it.
void draw_tool_button(draw::DisplayList& canvas, std::string_view text, std::string_view color, int width,
                      const ToolButtonLook& look);

}  // namespace tovrin::extra_tools
