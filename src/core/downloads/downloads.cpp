/*
 * Holds the fixed list of web tools offered on the downloads page and draws one tool row, with
 * helpers that turn a tool name into an icon file name and into at most two initials. The icon
 * name replaces each character that is not a letter, digit, '_', '+' or '-' with '_' and trims
 * outer underscores. Initials come from the first character of each space-separated word, using
 * small built-in space, letter and upper-case tables rather than a locale. The row drawing tags
 * its items, stacks hover and pressed tints on palette colours and the tool's own colour, and
 * shows an icon image or an initials disc.
 */
#include "core/downloads/downloads.h"

#include "core/draw/kit.h"
#include "core/text/utf8.h"

namespace tovrin {

// Built once on first call and returned by reference; each entry holds a display name, a download
// page, a category text and a hex colour used for the disc and hover tints.
const std::vector<WebTool>& WEB_TOOLS() {
    static const std::vector<WebTool> tools = {
        {"Firefox", "https://www.mozilla.org/fr/firefox/new/", "Essentiel", "#3b82f6"},
        {"LastPass", "https://www.lastpass.com/fr/download", "Sécurité", "#22c55e"},
        {"7-Zip", "https://www.7-zip.org/download.html", "Essentiel", "#3b82f6"},
        {"Battle.net", "https://download.battle.net/fr-fr/?product=bnetdesk", "Gaming", "#7c3aed"},
        {"Steam", "https://store.steampowered.com/about/", "Gaming", "#7c3aed"},
        {"Discord", "https://discord.com/download", "Gaming", "#7c3aed"},
        {"Opera", "https://www.opera.com/fr/download", "Navigateur", "#d6a132"},
        {"qBittorrent", "https://www.qbittorrent.org/download", "Utilitaire", "#f59e0b"},
        {"WhatsApp", "https://www.whatsapp.com/download", "Message", "#22c55e"},
        {"Thunderbird", "https://www.thunderbird.net/fr/download/", "Email", "#38bdf8"},
        {"Gmail", "https://mail.google.com/", "Email", "#ea4335"},
        {"ChatGPT", "https://openai.com/chatgpt/download/", "IA", "#10b981"},
        {"Notepad++", "https://notepad-plus-plus.org/downloads/", "Utilitaire", "#f59e0b"},
        {"Google Chrome", "https://www.google.com/intl/fr/chrome/", "Navigateur", "#f59e0b"},
        {"uBlock Origin", "https://ublockorigin.com/", "Sécurité", "#22c55e"},
        {"Drivers NVIDIA", "https://www.nvidia.com/fr-fr/drivers/", "Drivers", "#84cc16"},
        {"Drivers AMD", "https://www.amd.com/fr/support/download/drivers.html", "Drivers", "#64748b"},
        {"DLL-files.com", "https://www.dll-files.com/", "DLL", "#22d3ee"},
    };
    return tools;
}

namespace {

// ASCII whitespace, the information separators and the Unicode space, line and paragraph
// separators; a non-breaking space also separates words here.
bool is_space(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x1f) || c == 0x85 || c == 0xa0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

// Letters and digits of any script. Outside ASCII, everything counts as one except the
// blocks of spaces, punctuation, symbols, marks, controls and emoji.
bool is_letter_or_digit(char32_t c) {
    // In the Latin-1 punctuation block only a few listed code points count.
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c < 0xc0) return c == 0xaa || c == 0xb2 || c == 0xb3 || c == 0xb5 || c == 0xb9 || c == 0xba ||
                         (c >= 0xbc && c <= 0xbe);
    // The multiplication and division signs sit inside the Latin-1 letter range but are symbols.
    if (c == 0xd7 || c == 0xf7) return false;
    if (c >= 0x0300 && c <= 0x036f) return false;  // combining marks
    // Punctuation and symbol blocks, keeping super- and subscript digits and number forms.
    if (c >= 0x2000 && c <= 0x2bff) return (c >= 0x2070 && c <= 0x2079) || (c >= 0x2080 && c <= 0x2089) ||
                                           (c >= 0x2150 && c <= 0x2189);
    if (c >= 0x3000 && c <= 0x303f) return false;
    if (c >= 0xd800 && c <= 0xdfff) return false;
    if (c >= 0xe000 && c <= 0xf8ff) return false;                  // private use
    if (c >= 0xfe00 && c <= 0xfe6f) return false;                  // selectors, small forms
    if (c >= 0xff00 && c <= 0xff0f) return false;
    if (c == 0xfffd || c == 0xfeff) return false;
    if (c >= 0x1f000 && c <= 0x1faff) return false;                // emoji and pictographs
    // Anything not excluded above counts, so this is a block filter, not a full Unicode category
    // test.
    if (c >= 0xe0000) return false;
    return true;
}

// Upper-cases only Latin-1, Latin Extended-A, basic Greek and Cyrillic; every other code point
// comes back unchanged.
char32_t to_upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // These lower-case letters sit 32 above their capitals, skipping the division sign; 0xff has
    // its capital in Latin Extended-A.
    if ((c >= 0xe0 && c <= 0xfe && c != 0xf7)) return c - 32;
    if (c == 0xff) return 0x178;
    // Pairs here are capital-even, lower-odd, except two runs where the lower case is even: 0x101
    // becomes 0x100 and 0x13a becomes 0x139; the four excluded code points stay as they are.
    if (c >= 0x100 && c <= 0x17f && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17f) {
        const bool odd_lower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e);
        if (odd_lower ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
        return c;
    }
    // Final sigma has no capital in this table and is left unchanged.
    if (c >= 0x3b1 && c <= 0x3c9 && c != 0x3c2) return c - 32;  // Greek
    if (c >= 0x430 && c <= 0x44f) return c - 32;                // Cyrillic
    // This Cyrillic run sits 80 above its capitals.
    if (c >= 0x450 && c <= 0x45f) return c - 80;
    return c;
}

std::string encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += utf8_of(c);
    return out;
}

}  // namespace

// Example: "  My App! " gives "brand_icons/My_App.png"; inner runs are not merged, so "a  b" gives
// "a__b", and a name of symbols only gives "brand_icons/.png".
std::string brand_icon_filename(std::string_view name) {
    std::u32string safe;
    for (char32_t c : utf8_to_utf32(name))
        safe += (is_letter_or_digit(c) || c == '_' || c == '+' || c == '-') ? c : U'_';
    const auto first = safe.find_first_not_of(U'_');
    // find_last_not_of always succeeds whenever find_first_not_of did, so the length is never
    // negative.
    safe = first == std::u32string::npos ? std::u32string() : safe.substr(first, safe.find_last_not_of(U'_') - first + 1);
    return "brand_icons/" + encode(safe) + ".png";
}

// A "++" pair is collapsed to one "+" first; then each character after a space starts a new
// initial, so "open tool" gives "OT" and "single" gives "S".
std::string tool_initials(std::string_view name) {
    std::u32string text;
    const std::u32string source = utf8_to_utf32(name);
    for (std::size_t i = 0; i < source.size(); ++i) {
        text += source[i];
        if (source[i] == U'+' && i + 1 < source.size() && source[i + 1] == U'+') ++i;  // "++" as "+"
    }
    std::u32string initials;
    bool in_word = false;
    for (char32_t c : text) {
        if (is_space(c)) {
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            initials += c;
        }
    }
    // A name with no initials, such as one of spaces only, falls back to its own characters.
    if (initials.empty()) initials = utf8_to_utf32(name);
    // At most two initials are kept, whatever the number of words.
    initials = initials.substr(0, 2);
    for (char32_t& c : initials) c = to_upper(c);
    return encode(initials);
}

// Appends OFFICIAL_LINKS_VERIFIED_DATE with French or English wording around it.
std::string official_downloads_title(std::string_view official_downloads_text, bool french) {
    return std::string(official_downloads_text) + " (" + (french ? "à jour au" : "verified on") + " " +
           std::string(OFFICIAL_LINKS_VERIFIED_DATE) + ")";
}

void draw_tool_row(draw::DisplayList& canvas, const Palette& palette, std::string_view name,
                   std::string_view category, std::string_view color_text, std::string_view open_text, int width,
                   const ToolRowLook& look) {
    using draw::_mix_color;
    auto pal = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    const std::string color(color_text);
    // A width below TOOL_ROW_MIN_WIDTH is raised to it.
    const double w = std::max(width, TOOL_ROW_MIN_WIDTH);
    canvas.clear();

    // Hover lightens the fill by 8.5% white and pressed then darkens it by 10% black, so a hovered
    // pressed row gets both.
    std::string fill = pal("card_soft");
    if (look.hover) fill = _mix_color(fill, "#ffffff", 0.085);
    if (look.pressed) fill = _mix_color(fill, "#000000", 0.10);
    // The outline takes 20% of the tool colour on hover only.
    const std::string outline = _mix_color(pal("soft_outline"), color, look.hover ? 0.20 : 0.0);
    draw::_rounded_rect(canvas, 0, 3, w - 2, 55, 12, {fill, outline, 1, {"body"}});
    if (look.hover) {
        draw::_rounded_rect(canvas, 4, 6, w - 6, 28, 10, {_mix_color(fill, "#ffffff", 0.055), {}, 1, {"gloss"}});
        canvas.add(draw::Line{{{7, 54}, {w - 10, 54}}, _mix_color(color, "#ffffff", 0.18), 1}, {"gloss_line"});
    }
    // With an icon, an image tagged "icon" is centred where the disc would be; without one, a disc
    // in the tool colour holds the initials.
    if (look.has_icon) {
        canvas.add(draw::Image{{26, 29}, "icon", draw::Anchor::center}, {"icon"});
    } else {
        canvas.add(draw::Oval{{10, 14, 42, 46},
                              draw::label_fill(look.hover ? _mix_color(color, "#ffffff", 0.10) : color),
                              _mix_color(color, "#ffffff", look.hover ? 0.28 : 0.20), 1},
                   {"disc"});
        canvas.add(draw::make_text(26, 30, tool_initials(name), std::string(draw::LABEL_ON_FILL), {"Segoe UI", 9, true}), {"initials"});
    }
    canvas.add(draw::make_text(54, 22, std::string(name), pal("text"), {"Segoe UI", 11, true}, draw::Anchor::w),
               {"name"});
    canvas.add(draw::make_text(54, 40, std::string(category), pal(look.hover ? "row_caption_hover" : "row_caption"),
                               {"Segoe UI", 8, true}, draw::Anchor::w),
               {"category"});
    // The open button is the accent lightened 12% on hover and darkened 13% when pressed, 90 px
    // wide at the right end.
    std::string button = _mix_color(pal("accent"), "#ffffff", look.hover ? 0.12 : 0.0);
    if (look.pressed) button = _mix_color(button, "#000000", 0.13);
    draw::draw_canvas_button(canvas, {w - 102, 16, w - 12, 42}, std::string(open_text), button, look.hover,
                             look.pressed, draw::Font{"Segoe UI", 8, true}, 9);
}

}  // namespace tovrin
