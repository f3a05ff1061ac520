#include "core/look/palette.h"

namespace tovrin {

const Palette DARK_COLORS = {
    {"bg", "#111318"},           {"panel", "#181b22"},       {"card", "#222732"},
    {"card_soft", "#2f3542"},    {"accent", "#3b82f6"},      {"accent_hover", "#2563eb"},
    {"good", "#22c55e"},         {"warn", "#f59e0b"},        {"danger", "#ef4444"},
    {"text", "#f9fafb"},         {"muted", "#a8b0bd"},       {"line", "#454c59"},
    {"input", "#161a22"},        {"subtext", "#d8dee8"},     {"nav_text", "#d1d5db"},
    {"selected_text", "#111827"}, {"meter_panel", "#0f172a"}, {"meter_line", "#164e63"},
    {"soft_outline", "#303744"},
};

const Palette LIGHT_COLORS = {
    {"bg", "#edf1f7"},           {"panel", "#f6f8fb"},       {"card", "#ffffff"},
    {"card_soft", "#e9eef6"},    {"accent", "#2563eb"},      {"accent_hover", "#1d4ed8"},
    {"good", "#16a34a"},         {"warn", "#d97706"},        {"danger", "#dc2626"},
    {"text", "#111827"},         {"muted", "#5f6b7a"},       {"line", "#c8d0dc"},
    {"input", "#f1f5f9"},        {"subtext", "#334155"},     {"nav_text", "#334155"},
    {"selected_text", "#ffffff"}, {"meter_panel", "#e8eef7"}, {"meter_line", "#bae6fd"},
    {"soft_outline", "#cbd5e1"},
};

const std::string& palette_color(const Palette& palette, std::string_view key) {
    static const std::string none;
    auto it = palette.find(key);
    return it == palette.end() ? none : it->second;
}

}  // namespace tovrin
