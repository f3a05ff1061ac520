/*
 * Turns a palette into one Qt style sheet. named_styles is a fixed table of frame and label
 * styles, each naming palette keys. build_style_sheet writes one property selector per entry, then
 * fixed rules for tree views, headers and scroll bars, all coloured from the same palette.
 * find_style reads the same table by name.
 */
#include "core/look/styles.h"

namespace tovrin {

const std::vector<NamedStyle>& named_styles() {
    static const std::vector<NamedStyle> styles = {
        {"Root.TFrame", "bg", "", 0, false},
        {"Header.TFrame", "bg", "", 0, false},
        {"Panel.TFrame", "panel", "", 0, false},
        {"Card.TFrame", "card", "", 0, false},
        {"SoftCard.TFrame", "card_soft", "", 0, false},
        {"Title.TLabel", "bg", "text", 20, true},
        {"BrandPrimary.TLabel", "bg", "text", 19, true},
        {"BrandAccent.TLabel", "bg", "accent", 19, true},
        {"Subtitle.TLabel", "bg", "muted", 8, false},
        {"CardTitle.TLabel", "card", "text", 10, true},
        {"CardText.TLabel", "card", "subtext", 8, false},
        {"PanelText.TLabel", "panel", "subtext", 9, false},
        {"Status.TLabel", "bg", "accent", 9, false},
    };
    return styles;
}

// Linear search; an unknown name gives nullptr.
const NamedStyle* find_style(std::string_view name) {
    for (const auto& s : named_styles())
        if (s.name == name) return &s;
    return nullptr;
}

namespace {
// Unlike palette_color, an unknown key yields black instead of an empty string, so every rule gets
// a usable colour. The result is a copy.
std::string pick(const Palette& palette, std::string_view key) {
    auto it = palette.find(key);
    return it == palette.end() ? std::string("#000000") : it->second;
}
}  // namespace

std::string build_style_sheet(const Palette& palette, std::string_view font_family) {
    // The family is quoted so that a name with spaces, such as Segoe UI, stays one value.
    const std::string family = "\"" + std::string(font_family) + "\"";
    std::string css;
    css += "QWidget { font-family: " + family + "; }\n";
    for (const auto& s : named_styles()) {
        // Selects widgets whose tstyle property holds the name. For CardTitle.TLabel on the dark
        // palette the rule reads *[tstyle="CardTitle.TLabel"] { background-color: #222732; color:
        // #f9fafb; font-size: 10pt; font-weight: bold; padding: 0px; border: none; }.
        css += "*[" + std::string(STYLE_PROPERTY) + "=\"" + std::string(s.name) + "\"] { background-color: " +
               pick(palette, s.background) + ";";
        // Frames have no foreground key, so their rule sets the background alone.
        if (!s.foreground.empty()) {
            css += " color: " + pick(palette, s.foreground) + "; font-size: " + std::to_string(s.font_size) +
                   "pt; font-weight: " + (s.bold ? "bold" : "normal") + "; padding: 0px; border: none;";
        }
        css += " }\n";
    }
    // Tables: rows 24 px, no border, the selection in the accent colour.
    css += "QTreeView { background-color: " + pick(palette, "input") + "; alternate-background-color: " +
           pick(palette, "input") + "; color: " + pick(palette, "text") + "; border: none; }\n";
    css += "QTreeView::item { height: 24px; }\n";
    css += "QTreeView::item:selected { background-color: " + pick(palette, "accent") + "; color: " +
           pick(palette, "selected_text") + "; }\n";
    css += "QHeaderView::section { background-color: " + pick(palette, "card_soft") + "; color: " +
           pick(palette, "text") + "; font-size: 9pt; font-weight: bold; border: none; padding: 4px; }\n";
    // Qt's own scroll bars (a page or text box without room) drawn like the program's slim ones.
    css += "QScrollBar:vertical { background: " + pick(palette, "panel") + "; width: 12px; margin: 0px; border: none; }\n";
    css += "QScrollBar:horizontal { background: " + pick(palette, "panel") + "; height: 12px; margin: 0px; border: none; }\n";
    css += "QScrollBar::handle { background: " + pick(palette, "accent") + "; border-radius: 3px; }\n";
    css += "QScrollBar::handle:hover { background: " + pick(palette, "accent_hover") + "; }\n";
    css += "QScrollBar::handle:vertical { min-height: 30px; margin: 2px 3px; }\n";
    css += "QScrollBar::handle:horizontal { min-width: 30px; margin: 3px 2px; }\n";
    // Zero-sized arrow buttons leave only the track and the handle.
    css += "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }\n";
    // A transparent page area lets the bar's own background show on both sides of the handle.
    css += "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n";
    css += "QAbstractScrollArea::corner { background: " + pick(palette, "panel") + "; border: none; }\n";
    return css;
}

}  // namespace tovrin
