/*
 * Describes the nine sidebar pages and draws their buttons onto a display list in the colours of
 * the palette passed in. PAGES holds the table that find_page, page_label and draw_sidebar_icon
 * read. draw_nav_button clears the canvas and draws a whole button on each call, so any change of
 * state is a full redraw. first_view_load maps a page key and what is already loaded to one load
 * action.
 */
#include "core/look/navigation.h"

#include "core/draw/kit.h"

namespace tovrin {

// Built once, on the first call. Two pages share glyph 0xE90F but keep different icon names.
const std::vector<PageInfo>& PAGES() {
    static const std::vector<PageInfo> pages = {
        {"accueil", "Accueil", "Home", "home", 0xE80F},
        {"outils", "Copieur d'email", "Email copier", "tools", 0xE90F},
        {"sante", "Diagnostic", "Diagnostic", "health", 0xE9D9},
        {"systeme", "Système", "System", "system", 0xE977},
        {"processus", "Processus", "Processes", "process", 0xE9F9},
        {"telechargements", "Téléchargements", "Downloads", "download", 0xE896},
        {"reseau", "Pare-feu", "Firewall", "network", 0xE774},
        {"avances", "Outils avancés", "Advanced tools", "wrench", 0xE90F},
        {"assistance", "Assistance", "Assistance", "assist", 0xE946},
    };
    return pages;
}

// Linear search; an unknown key gives nullptr.
const PageInfo* find_page(std::string_view key) {
    for (const auto& p : PAGES())
        if (p.key == key) return &p;
    return nullptr;
}

std::string page_label(const PageInfo& page, Language lang) {
    return std::string(pick(lang, page.label_fr, page.label_en));
}

void draw_sidebar_icon(draw::DisplayList& canvas, std::string_view icon, double x, double y,
                       const std::string& color) {
    // Zero marks an icon name that no page uses, and then nothing is drawn. If several pages
    // shared a name, the last one would win.
    char32_t glyph = 0;
    for (const auto& p : PAGES())
        if (p.icon == icon) glyph = p.glyph;
    if (!glyph) return;
    canvas.add(draw::make_text(x + 8, y, utf8_of(glyph), color, {"Segoe MDL2 Assets", 13, false}), {"icon"});
}

void draw_nav_button(draw::DisplayList& canvas, const Palette& palette, const PageInfo& page, std::string_view label,
                     bool selected, bool hover, int width) {
    using draw::_mix_color;
    using draw::_rounded_rect;
    auto color = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    const double W = width;
    std::string fill, outline, label_color, glyph_color;
    // Selected wins over hover. The assistance page tints its selected fill 18% toward the warn
    // colour.
    if (selected) {
        fill = page.key == "assistance" ? _mix_color(color("accent"), color("warn"), 0.18) : color("accent");
        fill = draw::label_fill(fill);
        outline = _mix_color(fill, "#ffffff", 0.22);
        label_color = std::string(draw::LABEL_ON_FILL);
        glyph_color = "#dbeafe";
    } else if (hover) {
        fill = _mix_color(color("card"), "#ffffff", 0.05);
        outline = color("soft_outline");
        label_color = color("text");
        glyph_color = _mix_color(color("accent"), "#ffffff", 0.18);
    } else {
        fill = color("card");
        outline = color("bg");
        label_color = color("nav_text");
        glyph_color = _mix_color(color("accent"), "#ffffff", 0.18);
    }
    canvas.clear();
    _rounded_rect(canvas, 2, 2, W - 2, 38, 10, {fill, outline, 1, {"body"}});
    // Only the selected button gets the inner band; hover gets just a shorter side bar.
    if (selected) {
        _rounded_rect(canvas, 3, 8, 7, 32, 3, {"#bfdbfe", "", 1, {"bar"}});
        _rounded_rect(canvas, 13, 6, W - 12, 14, 8, {_mix_color(fill, "#ffffff", 0.13), "", 1, {"band"}});
    } else if (hover) {
        _rounded_rect(canvas, 4, 13, 7, 27, 3, {color("accent"), "", 1, {"bar"}});
    }
    draw_sidebar_icon(canvas, page.icon, 22, 20, glyph_color);
    canvas.add(draw::make_text(54, 20, std::string(label), label_color, {"Segoe UI", 9, true}, draw::Anchor::w),
               {"label"});
}

FirstViewLoad first_view_load(std::string_view key, const FirstViewState& s) {
    // Cached checks are drawn at once. Otherwise a refresh runs only if no diagnostic has loaded,
    // so a loaded diagnostic without a cache gives none.
    if (key == "sante") {
        if (s.has_cached_system_checks) return FirstViewLoad::render_system_status;
        if (!s.diagnostic_loaded) return FirstViewLoad::refresh_system_status;
    } else if (key == "systeme") {
        // The system page is the only one that always gets an action, either drawing or
        // refreshing.
        return s.has_system_info ? FirstViewLoad::render_system_info : FirstViewLoad::refresh_system_info;
    } else if (key == "reseau") {
        if (!s.firewall_loaded) return FirstViewLoad::refresh_firewall_rules;
    } else if (key == "processus") {
        if (!s.has_process_rows) return FirstViewLoad::load_processes;
    }
    return FirstViewLoad::none;
}

}  // namespace tovrin
