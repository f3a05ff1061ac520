#pragma once
// Segoe MDL2 Assets code points mapped to the icon font installed where that font is missing.
#include <string>
#include <string_view>

namespace tovrin {

// The stand-in's code point for an MDL2 one; the same code point when none is known.
char32_t substitute_glyph(char32_t mdl2);

// Every code point of a UTF-8 text mapped through substitute_glyph.
std::string substitute_glyphs(std::string_view text);

}  // namespace tovrin
