/*
 * Computes WCAG contrast between "#rrggbb" colours, finds the nearest HSL lightness that reaches a
 * required ratio, and lists the text-on-background pairs the drawings produce for a palette. parse
 * feeds relative_luminance and contrast_ratio. shade_to_contrast goes through to_hsl, then
 * from_hsl and hex for each candidate, and tests each one with reaches. contrast_pairs gathers
 * colours from palette keys, drawing constants and the drawing helpers (mixes, button faces,
 * switch colours, a drawn tool button), so each pair can be checked with passes().
 */
#include "core/look/contrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

#include "core/assistance/assistance_drawing.h"
#include "core/downloads/downloads.h"
#include "core/draw/kit.h"
#include "core/tools/advanced_tools.h"
#include "core/tools/pdf_tools.h"
#include "core/tools/tool_kit.h"
#include "core/look/shell_drawing.h"
#include "core/processes/process_drawing.h"
#include "core/look/styles.h"

namespace tovrin {

namespace {

// Accepts exactly seven characters, '#' then six hex digits in either case. Any other length or a
// non-hex character gives none. For "#1a2B3c" the pairs give 26, 43 and 60.
std::optional<std::array<int, 3>> parse(std::string_view color) {
    if (color.size() != 7 || color[0] != '#') return std::nullopt;
    std::array<int, 3> rgb{};
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (char ch : color.substr(1 + 2 * i, 2)) {
            int digit;
            if (ch >= '0' && ch <= '9') digit = ch - '0';
            else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
            else return std::nullopt;
            value = value * 16 + digit;
        }
        rgb[static_cast<std::size_t>(i)] = value;
    }
    return rgb;
}

// Writes lower-case two-digit channels. Eight bytes hold '#', six digits and the terminator.
// from_hsl's clamp keeps each channel in 0..255, so two digits always suffice.
std::string hex(const std::array<int, 3>& rgb) {
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return out;
}

struct Hsl {
    double h, s, l;
};

// RGB to HSL with all three in 0..1. Lightness is the mean of the highest and lowest channel, and
// a grey (hi == lo) gets hue and saturation 0. Hue is counted in sixths by the largest channel,
// with +6 keeping the red sector non-negative. Example #ff0000: hi=1, lo=0, l=0.5, s=1/(0+1)=1,
// h=0.
Hsl to_hsl(const std::array<int, 3>& rgb) {
    const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double l = (hi + lo) / 2;
    if (hi == lo) return {0, 0, l};
    const double d = hi - lo;
    const double s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    double h;
    if (hi == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (hi == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    return {h / 6, s, l};
}

// One channel of HSL to RGB. t is wrapped once into 0..1, which is enough because callers pass h
// plus or minus 1/3. The channel then rises from p to q over the first sixth, holds at q up to one
// half, falls back to p by two thirds, and stays at p.
double hue_channel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// byte clamps to 0..1 and rounds to the nearest value, so every channel lies in 0..255. Zero
// saturation gives a grey. Example h=0, s=1, l=0.5: q=1 and p=0. Red at t=1/3 gives 255, green at
// t=0 gives 0, blue wraps to 2/3 and gives 0, so the result is #ff0000.
std::array<int, 3> from_hsl(const Hsl& c) {
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    if (c.s == 0) return {byte(c.l), byte(c.l), byte(c.l)};
    const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const double p = 2 * c.l - q;
    return {byte(hue_channel(p, q, c.h + 1.0 / 3)), byte(hue_channel(p, q, c.h)),
            byte(hue_channel(p, q, c.h - 1.0 / 3))};
}

// True only when color reaches ratio against every background, and an empty list always passes. An
// unreadable colour gives ratio 0, which fails any positive ratio.
bool reaches(std::string_view color, std::initializer_list<std::string_view> backgrounds, double ratio) {
    for (auto bg : backgrounds)
        if (contrast_ratio(color, bg) < ratio) return false;
    return true;
}

}  // namespace

// Each channel is linearised by the sRGB curve (divided by 12.92 up to 0.04045, a 2.4 power above)
// and then weighted. White gives 1 and black 0.
double relative_luminance(std::string_view color) {
    const auto rgb = parse(color);
    if (!rgb) return -1;
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((*rgb)[0]) + 0.7152 * linear((*rgb)[1]) + 0.0722 * linear((*rgb)[2]);
}

// An unreadable colour returns 0, which is below every required ratio. White on black gives
// (1+0.05)/(0+0.05)=21, the maximum.
double contrast_ratio(std::string_view a, std::string_view b) {
    const double la = relative_luminance(a), lb = relative_luminance(b);
    if (la < 0 || lb < 0) return 0;
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double required_ratio(Legibility need) { return need == Legibility::text ? 4.5 : 3.0; }

// Unreadable or already passing input comes back unchanged. Otherwise lightness moves outward from
// the start in steps of 0.001, keeping hue and saturation, so the first passing candidate is the
// nearest. Lightness outside 0..1 is skipped. When no lightness within 1000 steps passes, the
// input colour itself is returned.
std::string shade_to_contrast(std::string_view color, std::initializer_list<std::string_view> backgrounds,
                              double ratio) {
    const auto rgb = parse(color);
    if (!rgb || reaches(color, backgrounds, ratio)) return std::string(color);
    const Hsl start = to_hsl(*rgb);
    // Steps of 1/1000 of lightness are finer than one byte of a channel.
    for (int step = 1; step <= 1000; ++step) {
        const double d = step / 1000.0;
        // The darker shade is tried first, so it wins over an equally distant lighter one.
        for (double l : {start.l - d, start.l + d}) {
            if (l < 0 || l > 1) continue;
            const std::string candidate = hex(from_hsl({start.h, start.s, l}));
            if (reaches(candidate, backgrounds, ratio)) return candidate;
        }
    }
    return std::string(color);
}

std::vector<ContrastPair> contrast_pairs(const Palette& palette) {
    using draw::_mix_color;
    auto c = [&](std::string_view key) { return palette_color(palette, key); };
    std::vector<ContrastPair> pairs;
    // need defaults to normal text at 4.5:1. Only pairs marked large_text or icon get 3:1.
    auto add = [&](std::string where, std::string text, std::string background, Legibility need = Legibility::text) {
        pairs.push_back({std::move(where), std::move(text), std::move(background), need});
    };

    // Named label styles and the style sheet's tables.
    for (const auto& style : named_styles()) {
        // Styles without a foreground colour are left out. Bold at 14 or more counts as large
        // text, which matches required_ratio's 3:1 rule.
        if (style.foreground.empty()) continue;
        const bool large = style.bold && style.font_size >= 14;
        add(std::string(style.name), c(style.foreground), c(style.background),
            large ? Legibility::large_text : Legibility::text);
    }
    add("table text", c("text"), c("input"));
    // Odd rows are checked on input mixed with card at weight 0.28, and the row colours below use
    // the same mix.
    add("table odd row text", c("text"), _mix_color(c("input"), c("card"), 0.28));
    add("table selection", c("selected_text"), c("accent"));
    add("table header", c("text"), c("card_soft"));
    for (const char* key : {"row_hover_text", "vendor_system_text", "vendor_chip_text"}) {
        add(std::string("table row ") + key, c(key), c("input"));
        add(std::string("table odd row ") + key, c(key), _mix_color(c("input"), c("card"), 0.28));
    }
    add("table hovered row", c("row_hover_text"), c("row_hover"));

    // Every canvas button and soft button (one rule, draw::button_faces): the label on each state of the colours they are given.
    const std::string on(draw::LABEL_ON_FILL);
    for (const char* key : {"accent", "accent_hover", "line", "warn", "good", "danger"}) {
        // State 0 sets neither button_face flag, state 1 sets the first and state 2 the second, so
        // each key yields three pairs.
        for (int state = 0; state < 3; ++state) {
            add(std::string("button ") + key + " state " + std::to_string(state), on,
                draw::button_face(c(key), state == 1, state == 2));
        }
    }

    // Header: toggles, clock card, promotion card.
    add("theme toggle active", on, draw::label_fill(c("accent")));
    add("theme toggle other", c("text"), c("card"));
    add("language toggle active", c("text"), language_pill(palette));
    add("language toggle other", c("text"), c("card"));
    add("clock time", c("text"), c("card"), Legibility::large_text);
    add("clock date", c("muted"), c("card"));
    add("clock hands", c("clock_hand"), c("card"), Legibility::icon);
    add("clock drawn hands", c("accent"), c("card"), Legibility::icon);
    add("promotion kicker", c("banner_accent"), std::string(PROMO_CARD_BG));
    add("promotion title", std::string(PROMO_CARD_TITLE), std::string(PROMO_CARD_BG), Legibility::large_text);
    add("promotion subtitle", c("banner_subtext"), std::string(PROMO_CARD_BG));

    // Navigation buttons.
    add("nav selected", on, draw::label_fill(c("accent")));
    add("nav selected assistance", on, draw::label_fill(_mix_color(c("accent"), c("warn"), 0.18)));
    add("nav hover", c("text"), _mix_color(c("card"), "#ffffff", 0.05));
    add("nav", c("nav_text"), c("card"));
    add("nav glyph", _mix_color(c("accent"), "#ffffff", 0.18), c("card"), Legibility::icon);
    add("nav selected glyph", "#dbeafe", draw::label_fill(c("accent")), Legibility::icon);

    // Download, advanced tool and remote tool rows: rest, hover, pressed (pressed comes with hover).
    const std::string soft = c("card_soft");
    const std::string hover = _mix_color(soft, "#ffffff", 0.085);
    const std::string pressed = _mix_color(soft, "#000000", 0.10);
    const std::string hover_pressed = _mix_color(hover, "#000000", 0.10);
    // Four backgrounds are checked: rest, pressed, hover, and hover-and-pressed. The last darkens
    // the hover colour, not the rest colour. Hovered rows use row_caption_hover for captions and
    // subtitles. The others use row_caption, and card_caption for remote tool subtitles.
    for (const auto& [bg, caption, name] :
         {std::tuple{soft, "row_caption", "rest"}, std::tuple{pressed, "row_caption", "pressed"},
          std::tuple{hover, "row_caption_hover", "hover"}, std::tuple{hover_pressed, "row_caption_hover", "hover pressed"}}) {
        add(std::string("tool row name ") + name, c("text"), bg);
        add(std::string("tool row category ") + name, c(caption), bg);
        const bool hovered = std::string_view(caption) == "row_caption_hover";
        add(std::string("remote tool subtitle ") + name, c(hovered ? "row_caption_hover" : "card_caption"), bg);
    }

    // Initial discs of rows without an icon: white initials on the tool's colour.
    std::vector<std::string> disc_colors;
    // Web, remote and advanced tool colours go into one list. Each colour is then checked twice
    // through label_fill, plain and mixed 0.10 with white.
    for (const auto& tool : WEB_TOOLS()) disc_colors.emplace_back(tool.color);
    for (const auto& tool : REMOTE_TOOLS()) disc_colors.emplace_back(tool.color);
    const DrawContext ctx{&palette, Language::en};
    // The rows of both hosts are gathered, so disc colours from either host are covered.
    for (Host host : {Host::windows, Host::linux})
        for (const auto& row : advanced_tool_rows(ctx, host)) disc_colors.push_back(row.color);
    for (const auto& color : disc_colors) {
        add("initials on " + color, on, draw::label_fill(color));
        add("initials on hovered " + color, on, draw::label_fill(_mix_color(color, "#ffffff", 0.10)));
    }

    // Diagnostic rows and the UAC card.
    const std::string diagnostic_hover = _mix_color(soft, "#ffffff", 0.07);
    for (const auto& bg : {soft, diagnostic_hover}) {
        add("diagnostic label", c("text"), bg);
        add("diagnostic status", c("row_caption"), bg);
    }
    // Marks on the status colours use a fixed dark colour and are held to the icon ratio.
    for (const char* state : {"good", "warn", "danger"}) add(std::string("diagnostic mark on ") + state, "#111827", c(state), Legibility::icon);
    add("diagnostic action", c("accent"), c("input"));
    add("diagnostic action hover", c("action_hover"), c("input"));
    add("uac mark", c("selected_text"), c("warn"), Legibility::icon);

    // Card texts of Home, System, Processes and the shutdown panel.
    for (const char* bg : {"card", "card_soft", "input"}) {
        add(std::string("text on ") + bg, c("text"), c(bg));
        add(std::string("subtext on ") + bg, c("subtext"), c(bg));
        add(std::string("muted on ") + bg, c("muted"), c(bg));
    }
    add("process badge", on, draw::label_fill(PROCESS_SYSTEM_BADGE));
    add("process badge accent", on, draw::label_fill(c("accent")));

    // The Internet switch's ON / OFF label on its track, every state.
    for (bool active : {true, false})
        for (int state = 0; state < 4; ++state) {
            // Bit 0 of state is hover and bit 1 is held, so states 0 to 3 cover every combination
            // for both ON and OFF. Only the track colour is tested under the label.
            const bool hovered = state & 1, held = state & 2;
            add(std::string("switch ") + (active ? "ON" : "OFF") + " state " + std::to_string(state), on,
                draw::switch_colors(palette, active, hovered, held).track);
        }

    add("e-mail placeholder", draw::placeholder_text(palette), c("input"));

    // The tool windows keep their own dark colours in both themes.
    namespace kit = extra_tools;
    const std::string tool_text(kit::TEXT), tool_muted(kit::MUTED);
    for (std::string_view bg : {kit::BG, kit::CARD, kit::FIELD_BG, kit::HEADING_BG, kit::PANEL_BG, kit::LIST_BG,
                                kit::ACTION_BG, kit::VALUE_CARD_BG}) {
        add("tool text on " + std::string(bg), tool_text, std::string(bg));
        add("tool muted on " + std::string(bg), tool_muted, std::string(bg));
    }
    add("tool selection", tool_text, std::string(kit::SELECTION_BG));
    add("cleanup tick", std::string(kit::BG), std::string(kit::GREEN), Legibility::icon);
    add("cleanup checked box", std::string(kit::GREEN), std::string(kit::CARD), Legibility::icon);
    // Push buttons, read from their drawing: the body is the first item, the label the third.
    std::vector<std::string_view> button_colors{kit::BLUE, kit::GREEN, kit::ORANGE, kit::RED, kit::SLATE};
    for (const kit::PdfOperation operation : kit::PDF_OPERATIONS)
        button_colors.push_back(kit::pdf_operation_texts(operation).color);
    // The designated initialisers leave unnamed flags at their defaults, so "disabled" changes
    // only enabled.
    const std::pair<const char*, kit::ToolButtonLook> looks[] = {
        {"rest", {}}, {"hover", {.hover = true}}, {"pressed", {.hover = true, .pressed = true}}, {"disabled", {.enabled = false}}};
    draw::DisplayList button;
    for (std::string_view color : button_colors)
        for (const auto& [name, look] : looks) {
            kit::draw_tool_button(button, "Ok", color, 120, look);
            const auto& items = button.items();
            // at() throws std::out_of_range when fewer than three items exist. std::get throws
            // std::bad_variant_access when an item is another shape. Either way, a change in the
            // button's drawing order fails loudly here instead of checking the wrong colours.
            add("tool button " + std::string(color) + " " + name, std::get<draw::Text>(items.at(2).shape).fill,
                std::get<draw::Polygon>(items.at(0).shape).fill);
        }
    return pairs;
}

}  // namespace tovrin
