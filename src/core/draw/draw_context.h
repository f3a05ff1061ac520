#pragma once
// What a drawing needs besides its canvas: the palette and the language it draws with. The
// main window may be light and English while the tool windows are always dark and French,
// so nothing reads a palette of its own.
#include <string>
#include <string_view>

#include "core/app/language.h"
#include "core/look/palette.h"

namespace tovrin {

struct DrawContext {
    const Palette* palette = &DARK_COLORS;
    Language lang = Language::fr;

    // Colour of key in this palette ("" for an unknown key).
    const std::string& color(std::string_view key) const { return palette_color(*palette, key); }
};

// The palette of a theme.
inline const Palette& palette_for(Theme theme) { return theme == Theme::light ? LIGHT_COLORS : DARK_COLORS; }

// The context of a window drawn in theme and lang.
inline DrawContext draw_context_for(Theme theme, Language lang) { return {&palette_for(theme), lang}; }

// The tool windows' context: always dark and French.
inline DrawContext tool_window_context() { return {&DARK_COLORS, Language::fr}; }

}  // namespace tovrin
