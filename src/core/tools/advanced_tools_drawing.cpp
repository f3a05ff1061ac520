/*
 * Draws the classic context-menu card into a cleared display list and returns the three button
 * rectangles. A caller hit-tests clicks against them and passes hover and pressed keys back on the
 * next draw. Vertical positions are fixed inside the card's height, and horizontal ones for the
 * buttons are measured from the right edge w, so the buttons stay right-aligned as the width
 * grows.
 */
#include "core/tools/advanced_tools_drawing.h"

#include <algorithm>

#include "core/text/catalog.h"
#include "core/draw/kit.h"
#include "core/text/utf8.h"

namespace tovrin {

using draw::Anchor;
using draw::Font;
using draw::make_text;

ActionBounds draw_classic_menu_card(draw::DisplayList& canvas, const DrawContext& ctx, bool classic_enabled,
                                    int width, const std::optional<std::string>& hover,
                                    const std::optional<std::string>& pressed) {
    canvas.clear();
    // Narrower widths are clamped: width 500 gives w 620 and an enable button spanning x 194 to
    // 318.
    const double w = std::max(width, CLASSIC_MENU_CARD_MIN_WIDTH);
    const std::string status = t(ctx.lang, classic_enabled ? "classic_menu_enabled" : "classic_menu_modern");
    const std::string detail = t(ctx.lang, classic_enabled ? "classic_menu_enabled_desc" : "classic_menu_modern_desc");
    const std::string s = ctx.color(classic_enabled ? "good" : "accent");

    draw::_rounded_rect(canvas, 0, 3, w - 2, 116, 13, {ctx.color("card_soft"), ctx.color("soft_outline"), 1, {}});
    draw::_rounded_rect(canvas, 16, 22, 54, 60, 11,
                        {draw::_mix_color(s, ctx.color("card"), 0.28), draw::_mix_color(s, "#ffffff", 0.18), 1, {}});
    canvas.add(make_text(35, 41, utf8_of(0xE8B7), s, Font{"Segoe MDL2 Assets", 16, false}), {"icon"});
    canvas.add(make_text(68, 25, t(ctx.lang, "classic_menu_title"), ctx.color("text"), Font{"Segoe UI", 11, true},
                         Anchor::w));
    canvas.add(make_text(68, 47, status, s, Font{"Segoe UI", 9, true}, Anchor::w));
    draw::Text detail_text = make_text(68, 68, detail, ctx.color("subtext"), Font{"Segoe UI", 8, true}, Anchor::w);
    // At w 620, w - 430 is 190, so 260 is used; at w 900 the text wraps at 470.
    detail_text.wrap_width = std::max(260.0, w - 430);
    canvas.add(std::move(detail_text));

    const ActionBounds bounds = {
        {"enable", draw::Bounds{w - 426, 78, w - 302, 108}},
        {"disable", draw::Bounds{w - 292, 78, w - 160, 108}},
        {"restart", draw::Bounds{w - 150, 78, w - 14, 108}},
    };
    // Indexed in step with bounds; the "restart" key is labelled with the "restart_explorer" text.
    const char* texts[] = {"enable", "disable", "restart_explorer"};
    const char* colors[] = {"accent", "line", "warn"};
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        const std::string& key = bounds[i].first;
        // Every bound is set above, so dereferencing the optional holds here.
        draw::draw_canvas_button(canvas, *bounds[i].second, t(ctx.lang, texts[i]), ctx.color(colors[i]), hover == key,
                                 pressed == key, Font{"Segoe UI", 8, true}, 8);
    }
    return bounds;
}

}  // namespace tovrin
