#include "core/app/glyphs.h"

#include <map>

#include "core/app/navigation.h"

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
    };
    auto it = table.find(mdl2);
    return it == table.end() ? mdl2 : it->second;
}

std::string substitute_glyphs(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t cp;
        std::size_t n;
        if (b < 0x80) {
            cp = b;
            n = 1;
        } else if ((b >> 5) == 0x6 && i + 1 < text.size()) {
            cp = ((b & 0x1F) << 6) | (text[i + 1] & 0x3F);
            n = 2;
        } else if ((b >> 4) == 0xE && i + 2 < text.size()) {
            cp = ((b & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
            n = 3;
        } else if (i + 3 < text.size()) {
            cp = ((b & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) | (text[i + 3] & 0x3F);
            n = 4;
        } else {
            out.append(text.substr(i));
            break;
        }
        out += utf8_of(substitute_glyph(cp));
        i += n;
    }
    return out;
}

}  // namespace tovrin
