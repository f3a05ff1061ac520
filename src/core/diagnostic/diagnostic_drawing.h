#pragma once
// The Diagnostic page's canvases as display lists: one check row and the UAC card.
#include <optional>
#include <string>

#include "core/diagnostic/component_checks.h"
#include "core/draw/display_list.h"
#include "core/draw/draw_context.h"

namespace tovrin {

inline constexpr int DIAGNOSTIC_ROW_HEIGHT = 40;
inline constexpr int UAC_CARD_HEIGHT = 68;
inline constexpr int DIAGNOSTIC_MIN_WIDTH = 720;

// Every row of the checks has an action.
void draw_diagnostic_row(draw::DisplayList& canvas, const DrawContext& ctx, const CheckResult& row, int width,
                         bool hover);

// What the UAC card says for an EnableLUA value: UAC on is the state to act on.
struct UacStatus {
    std::string text_key;   // active, uac_protection_off, unknown
    std::string color_key;  // palette key
    std::string mark;       // "✓" or "!"
};
UacStatus uac_status(std::optional<long long> enable_lua);

struct UacCardBounds {
    draw::Bounds off;
    draw::Bounds on;
};
UacCardBounds draw_uac_card(draw::DisplayList& canvas, const DrawContext& ctx, std::optional<long long> enable_lua,
                            int width, const std::optional<std::string>& hover,
                            const std::optional<std::string>& pressed);

}  // namespace tovrin
