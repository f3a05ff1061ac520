/*
 * Renders the Diagnostic page's check row and UAC card into display lists, with colours looked up
 * by palette key and text by catalog key at draw time. Each function clears its canvas first and
 * lays out at fixed coordinates on a width never below DIAGNOSTIC_MIN_WIDTH. The UAC card returns
 * its two button bounds so clicks can be tested against what was drawn.
 */
#include "core/diagnostic/diagnostic_drawing.h"

#include <algorithm>

#include "core/text/catalog.h"
#include "core/draw/kit.h"

namespace tovrin {

using draw::Anchor;
using draw::Font;
using draw::make_text;

void draw_diagnostic_row(draw::DisplayList& canvas, const DrawContext& ctx, const CheckResult& row, int width,
                         bool hover) {
    canvas.clear();
    // A width below the minimum is raised to it, so on a narrow canvas the row is clipped instead
    // of overlapping itself.
    const double w = std::max(width, DIAGNOSTIC_MIN_WIDTH);
    const std::string& soft = ctx.color("card_soft");
    // Hover lightens the row fill by mixing in 7% white.
    draw::_rounded_rect(canvas, 0, 3, w, 37, 10, {hover ? draw::_mix_color(soft, "#ffffff", 0.07) : soft, "", 1, {}});

    // A check mark for the good state and "!" for any other; the disc takes the palette colour
    // named by the row's state.
    const bool good = row.state == "good";
    canvas.add(draw::Oval{{14, 11, 32, 29}, ctx.color(row.state), ""});
    canvas.add(make_text(23, 20, good ? "\u2713" : "!", "#111827", Font{"Segoe UI", 9, true}));
    canvas.add(make_text(44, 20, row.label, ctx.color("text"), Font{"Segoe UI", 9, true}, Anchor::w));

    // Every check row has an action, so its pill always takes the right end.
    const double text_left = static_cast<int>(w * 0.46);
    const double pill_left = w - 138;
    // Rows flagged value_to_install show the translated to_install text instead of the raw value.
    const std::string value = row.value_to_install ? t(ctx.lang, "to_install") : row.value;
    canvas.add(make_text(text_left, 20, t(ctx.lang, row.status_text) + " - " + value, ctx.color("row_caption"),
                         Font{"Segoe UI", 8, true}, Anchor::w, std::max(150.0, pill_left - text_left - 12)));

    draw::_rounded_rect(canvas, pill_left, 10, w - 16, 30, 10, {ctx.color("input"), "", 1, {}});
    canvas.add(make_text((pill_left + w - 16) / 2, 20, t(ctx.lang, row.action_text),
                         ctx.color(hover ? "action_hover" : "accent"), Font{"Segoe UI", 8, true}));
}

// Only EnableLUA equal to 1 is the warn state with "!"; every other number, 0 included, is good; a
// missing value is unknown, also in warn.
UacStatus uac_status(std::optional<long long> enable_lua) {
    if (!enable_lua) return {"unknown", "warn", "\u2713"};
    if (*enable_lua == 1) return {"active", "warn", "!"};
    return {"uac_protection_off", "good", "\u2713"};
}

UacCardBounds draw_uac_card(draw::DisplayList& canvas, const DrawContext& ctx, std::optional<long long> enable_lua,
                            int width, const std::optional<std::string>& hover,
                            const std::optional<std::string>& pressed) {
    canvas.clear();
    const double w = std::max(width, DIAGNOSTIC_MIN_WIDTH);
    const UacStatus status = uac_status(enable_lua);
    const std::string& color = ctx.color(status.color_key);
    draw::_rounded_rect(canvas, 0, 3, w, 65, 12, {ctx.color("card_soft"), ctx.color("line"), 1, {}});
    canvas.add(draw::Oval{{16, 18, 46, 48}, color, ""});
    canvas.add(make_text(31, 33, status.mark, ctx.color("selected_text"), Font{"Segoe UI", 13, true}));
    canvas.add(make_text(58, 25, t(ctx.lang, "uac"), ctx.color("text"), Font{"Segoe UI", 10, true}, Anchor::w));
    canvas.add(make_text(58, 44, t(ctx.lang, status.text_key), color, Font{"Segoe UI", 8, true}, Anchor::w));

    // Both buttons are 28 px high at fixed offsets from the right edge; hover and pressed name the
    // highlighted one as "off" or "on".
    const UacCardBounds bounds{{w - 226, 21, w - 122, 49}, {w - 112, 21, w - 14, 49}};
    draw::draw_canvas_button(canvas, bounds.off, t(ctx.lang, "uac_disable_action"), ctx.color("good"),
                             hover == "off", pressed == "off");
    draw::draw_canvas_button(canvas, bounds.on, t(ctx.lang, "uac_enable_action"), ctx.color("line"),
                             hover == "on", pressed == "on");
    return bounds;
}

}  // namespace tovrin
