#pragma once
// The Advanced tools page's classic context-menu card, as a display list.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/draw/display_list.h"
#include "core/draw/draw_context.h"

namespace tovrin {

inline constexpr int CLASSIC_MENU_CARD_HEIGHT = 120;
inline constexpr int CLASSIC_MENU_CARD_MIN_WIDTH = 620;

// The three buttons in the order enable, disable, restart, keyed "enable", "disable", "restart".
using ActionBounds = std::vector<std::pair<std::string, std::optional<draw::Bounds>>>;

// Cleared first; width is the canvas width (at least 620 is used). hover and pressed name a
// button key.
ActionBounds draw_classic_menu_card(draw::DisplayList& canvas, const DrawContext& ctx, bool classic_enabled,
                                    int width, const std::optional<std::string>& hover,
                                    const std::optional<std::string>& pressed);

}  // namespace tovrin
