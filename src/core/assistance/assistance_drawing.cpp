/*
 * Draws the assistance cards into display lists: each card clears its canvas, then adds shapes in
 * palette colours mixed lighter or darker for hover and press. Positions are fixed pixels from the
 * top-left, and the right-hand parts are placed from the width after it is clamped to the minimum.
 * The cup is a letter grid turned into squares through a colour lookup; the donation card draws it
 * at scale 4 in the badge and at scale 2 in the button.
 */
#include "core/assistance/assistance_drawing.h"

#include <algorithm>
#include <cmath>

#include "core/draw/kit.h"

namespace tovrin {

using draw::_mix_color;

const std::vector<RemoteTool>& REMOTE_TOOLS() {
    // Built once on first call: three entries, each with a name, initials, download address and
    // brand colour.
    static const std::vector<RemoteTool> tools = {
        {"RustDesk", "RD", "https://github.com/rustdesk/rustdesk/releases/download/1.4.9/rustdesk-1.4.9-x86_64.exe",
         "#2563eb"},
        {"TeamViewer", "TV", "https://www.teamviewer.com/fr/download/windows/", "#0ea5e9"},
        {"Radmin", "RA", "https://www.radmin.com/download/", "#64748b"},
    };
    return tools;
}

void draw_remote_tool_card(draw::DisplayList& canvas, const Palette& palette, const RemoteTool& tool,
                           std::string_view download_text, std::string_view open_text, int width,
                           const CardLook& look) {
    auto pal = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    const std::string color(tool.color);
    // Cards are never narrower than ASSISTANCE_CARD_MIN_WIDTH: a width of 400 draws at 520, so the
    // button spans 348 to 504.
    const double w = std::max(width, ASSISTANCE_CARD_MIN_WIDTH);
    canvas.clear();
    std::string fill = pal("card_soft");
    if (look.hover) fill = _mix_color(fill, "#ffffff", 0.085);
    // Pressed darkens after hover lightens, so both mixes can apply together.
    if (look.pressed) fill = _mix_color(fill, "#000000", 0.10);
    // Only hover tints the outline towards the tool colour; otherwise the mix weight is zero.
    const std::string outline = _mix_color(pal("soft_outline"), color, look.hover ? 0.18 : 0.0);
    // The body runs from y 3 to 68 inside the 72-pixel card.
    draw::_rounded_rect(canvas, 0, 3, w - 2, 68, 12, {fill, outline, 1, {"body"}});
    if (look.hover) {
        draw::_rounded_rect(canvas, 4, 6, w - 6, 32, 10, {_mix_color(fill, "#ffffff", 0.055), {}, 1, {"gloss"}});
        canvas.add(draw::Line{{{8, 67}, {w - 10, 67}}, _mix_color(color, "#ffffff", 0.22), 1}, {"gloss_line"});
    }
    // Either the icon image or a disc with initials is drawn, never both.
    if (look.has_icon) {
        canvas.add(draw::Image{{34, 36}, "icon", draw::Anchor::center}, {"icon"});
    } else {
        canvas.add(draw::Oval{{17, 19, 51, 53}, draw::label_fill(look.hover ? _mix_color(color, "#ffffff", 0.10) : color),
                              _mix_color(color, "#ffffff", look.hover ? 0.25 : 0.10), 1},
                   {"disc"});
        canvas.add(draw::make_text(34, 36, std::string(tool.initials), std::string(draw::LABEL_ON_FILL), {"Segoe UI", 9, true}),
                   {"initials"});
    }
    canvas.add(draw::make_text(66, 25, std::string(tool.name), pal("text"), {"Segoe UI", 11, true}, draw::Anchor::w),
               {"name"});
    canvas.add(draw::make_text(68, 48, std::string(download_text), pal(look.hover ? "row_caption_hover" : "card_caption"),
                               {"Segoe UI", 8, true}, draw::Anchor::w),
               {"subtitle"});
    std::string button = _mix_color(pal("accent_hover"), "#ffffff", look.hover ? 0.12 : 0.0);
    if (look.pressed) button = _mix_color(button, "#000000", 0.13);
    // The button keeps the strip from 172 to 16 pixels left of the right edge, whatever the width.
    draw::draw_canvas_button(canvas, {w - 172, 22, w - 16, 50}, std::string(open_text), button, look.hover,
                             look.pressed, draw::Font{"Segoe UI", 8, true}, 8);
}

namespace {

constexpr const char* CUP[12] = {
    "..A..A...", ".W.W..W..", "..P..P...", ".........", "DDDDDDD..", "DBBBBBDD.",
    "DWHWWPD.D", "DWWWPPD.D", "DWWPPYDD.", ".DDDDD...", ".........", "PWWWWPP..",
};

// Letters with no colour, such as '.', give nullptr and leave that cell empty.
const char* cup_color(char letter) {
    switch (letter) {
    case 'A': return "#fde68a";
    case 'W': return "#fff7ed";
    case 'P': return "#fed7aa";
    case 'D': return "#78350f";
    case 'B': return "#92400e";
    case 'H': return "#ffffff";
    case 'Y': return "#fbbf24";
    default: return nullptr;
    }
}

}  // namespace

void draw_pixel_cup(draw::DisplayList& canvas, double cx, double cy, int scale) {
    // Top-left corner of the grid, truncated to whole pixels: centre (43, 47) at scale 4 gives
    // (25, 23).
    const double ox = std::trunc(cx - 9.0 * scale / 2), oy = std::trunc(cy - 12.0 * scale / 2);
    for (int r = 0; r < 12; ++r) {
        // Columns count from 1, so the string index is c - 1.
        for (int c = 1; c <= 9; ++c) {
            const char* color = cup_color(CUP[r][c - 1]);
            if (!color) continue;
            const double x = ox + (c - 1) * scale, y = oy + r * scale;
            // Tk's rectangle covers its outline too: s pixels each way.
            canvas.add(draw::Rectangle{{x, y, x + scale - 1, y + scale - 1}, color, color, 1}, {"cup"});
        }
    }
}

void draw_donation_card(draw::DisplayList& canvas, const Palette& palette, const DonationTexts& texts, int width,
                        const CardLook& look) {
    auto pal = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    const double w = std::max(width, ASSISTANCE_CARD_MIN_WIDTH);
    canvas.clear();
    const std::string body = look.hover ? _mix_color(pal("card_soft"), "#ffffff", 0.05) : pal("card_soft");
    draw::_rounded_rect(canvas, 0, 4, w - 2, 88, 14, {body, pal("line"), 1, {"body"}});
    const double cx = 43, cy = 46;
    // Two nested rounded squares, 60 and 50 wide, centred on the same point as the cup.
    draw::_rounded_rect(canvas, cx - 30, cy - 30, cx + 30, cy + 30, 18, {"#451a03", "#f59e0b", 2, {"badge"}});
    draw::_rounded_rect(canvas, cx - 25, cy - 25, cx + 25, cy + 25, 15, {"#92400e", "#fed7aa", 1, {"badge"}});
    canvas.add(draw::Rectangle{{cx - 18, cy + 18, cx + 18, cy + 21}, "#fbbf24", "", 1}, {"badge"});
    draw_pixel_cup(canvas, 43, 47, 4);
    canvas.add(draw::make_text(86, 31, texts.title, pal("text"), {"Segoe UI", 12, true}, draw::Anchor::w), {"title"});
    // The text wraps at w - 292 but never below 280: at width 520 it wraps at 280, at 700 at 408.
    canvas.add(draw::make_text(87, 55, texts.text, pal("subtext"), {"Segoe UI", 8, true}, draw::Anchor::w,
                               std::max(280.0, w - 292)),
               {"text"});
    std::string button = pal("warn");
    // Press wins over hover here, unlike the remote cards, where both mixes stack.
    if (look.pressed) button = _mix_color(pal("warn"), "#000000", 0.10);
    else if (look.hover) button = _mix_color(pal("warn"), "#ffffff", 0.10);
    button = draw::label_fill(button);
    draw::_rounded_rect(canvas, w - 172, 29, w - 16, 61, 16,
                        {button, _mix_color(pal("warn"), "#ffffff", 0.24), 1, {"button"}});
    // The small cup sits at the left of the button, with the label centred 60 pixels to its right.
    draw_pixel_cup(canvas, w - 145, 45, 2);
    canvas.add(draw::make_text(w - 85, 45, texts.button, std::string(draw::LABEL_ON_FILL), {"Segoe UI", 8, true}), {"button_text"});
}

}  // namespace tovrin
