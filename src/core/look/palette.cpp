/*
 * Defines the dark and light colour maps as name-to-hex tables, with one lookup over them. Both
 * tables carry the same thirty keys, so a key found in one is found in the other. Callers pass
 * whichever palette they draw with.
 */
#include "core/look/palette.h"

namespace tovrin {

// Global constants. The order of keys in each table only aids reading, since the map sorts by key.
const Palette DARK_COLORS = {
    {"bg", "#111318"},           {"panel", "#181b22"},       {"card", "#222732"},
    {"card_soft", "#2f3542"},    {"accent", "#3b82f6"},      {"accent_hover", "#2563eb"},
    {"good", "#22c55e"},         {"warn", "#f59e0b"},        {"danger", "#ef4444"},
    {"text", "#f9fafb"},         {"muted", "#a8b0bd"},       {"line", "#454c59"},
    {"input", "#161a22"},        {"subtext", "#d8dee8"},     {"nav_text", "#d1d5db"},
    {"selected_text", "#111827"}, {"meter_panel", "#0f172a"}, {"meter_line", "#164e63"},
    {"soft_outline", "#303744"},
    // Captions and marks drawn over cards, hover rows and the always-dark promotion card.
    {"row_caption", "#cbd5e1"},  {"row_caption_hover", "#e5e7eb"}, {"card_caption", "#d8dee8"},
    {"banner_subtext", "#d8dee8"}, {"action_hover", "#fde68a"}, {"clock_hand", "#e0f2fe"}, {"banner_accent", "#3b82f6"},
    {"row_hover", "#273141"},    {"row_hover_text", "#f8fafc"}, {"vendor_system_text", "#dbeafe"},
    {"vendor_chip_text", "#ede9fe"},
};

const Palette LIGHT_COLORS = {
    {"bg", "#edf1f7"},           {"panel", "#f6f8fb"},       {"card", "#ffffff"},
    {"card_soft", "#e9eef6"},    {"accent", "#2563eb"},      {"accent_hover", "#1d4ed8"},
    {"good", "#16a34a"},         {"warn", "#d97706"},        {"danger", "#dc2626"},
    {"text", "#111827"},         {"muted", "#5f6b7a"},       {"line", "#c8d0dc"},
    {"input", "#f1f5f9"},        {"subtext", "#334155"},     {"nav_text", "#334155"},
    {"selected_text", "#ffffff"}, {"meter_panel", "#e8eef7"}, {"meter_line", "#bae6fd"},
    {"soft_outline", "#cbd5e1"},
    // The dark theme's shades moved along lightness until they read on the light cards.
    {"row_caption", "#475f7b"},  {"row_caption_hover", "#555e6f"}, {"card_caption", "#4a5e7e"},
    {"banner_subtext", "#607ba0"}, {"action_hover", "#886d02"}, {"clock_hand", "#0f9af7"}, {"banner_accent", "#3a72ed"},
    {"row_hover", "#d8e3f7"},    {"row_hover_text", "#111827"}, {"vendor_system_text", "#0769ed"},
    {"vendor_chip_text", "#7152f7"},
};

// The transparent comparator lets find take a string_view without building a string. An unknown
// key returns a reference to a static empty string, so the result is always a valid reference. A
// found colour stays valid only while the palette lives.
const std::string& palette_color(const Palette& palette, std::string_view key) {
    static const std::string none;
    auto it = palette.find(key);
    return it == palette.end() ? none : it->second;
}

}  // namespace tovrin
