#include "core/look/glyphs.h"

#include <map>

#include "core/text/utf8.h"

namespace tovrin {

char32_t substitute_glyph(char32_t mdl2) {
    // Font Awesome 4 code points with the closest meaning.
    static const std::map<char32_t, char32_t> table = {
        {0xE80F, 0xF015},  // home
        {0xE90F, 0xF0AD},  // repair: wrench
        {0xE9D9, 0xF21E},  // diagnostic: heartbeat
        {0xE977, 0xF108},  // PC: desktop
        {0xE9F9, 0xF0AE},  // report: tasks
        {0xE896, 0xF019},  // download
        {0xE774, 0xF0AC},  // globe
        {0xE946, 0xF05A},  // info
        {0xE950, 0xF2DB},  // processor: microchip
        {0xE8B9, 0xF1C0},  // memory: database
        {0xE7F4, 0xF26C},  // monitor: television
        {0xEDA2, 0xF0A0},  // hard drive
        {0xE968, 0xF1EB},  // network: wifi
        {0xE782, 0xF17A},  // Windows logo
        {0xE964, 0xF0E8},  // board: sitemap
        {0xE8B7, 0xF07B},  // folder
    };
    auto it = table.find(mdl2);
    return it == table.end() ? mdl2 : it->second;
}

std::string substitute_glyphs(std::string_view text) {
    std::string out;
    for (char32_t cp : utf8_to_utf32(text)) out += utf8_of(substitute_glyph(cp));
    return out;
}

}  // namespace tovrin
