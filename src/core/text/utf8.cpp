/*
 * Decodes UTF-8 one sequence at a time with decode_one, which checks the lead byte and the allowed
 * range of each continuation byte, and re-encodes code points with append_utf8. decode_utf8_lossy,
 * utf8_to_utf32 and utf8_to_utf16 share that decoder, so each invalid subpart becomes exactly one
 * U+FFFD. utf16_to_utf8 joins surrogate pairs and replaces lone surrogates.
 */
#include "core/text/utf8.h"

#include <cstdint>

namespace tovrin {

namespace {
// U+FFFD encoded as UTF-8.
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

void append_utf8(std::string& out, char32_t cp) {
    // The byte count follows the code point's range: U+00E9 gives C3 A9, and U+20AC gives E2 82
    // AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one sequence at bytes[i]. Returns the number of bytes consumed; cp is set
// only when the sequence is valid. An invalid sequence consumes its longest valid prefix
// (at least one byte), so each maximal invalid subpart maps to one replacement.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp, bool& ok) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    ok = false;
    if (b0 < 0x80) {
        cp = b0;
        ok = true;
        return 1;
    }
    int need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they are excluded. Lone
    // continuation bytes 0x80 to 0xBF and the bytes 0xF5 to 0xFF fall to the else branch and
    // consume one byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        // Narrowing the second byte rejects overlong three-byte forms (E0 below A0); with F0 and
        // F4 it also rejects overlong four-byte forms and code points above U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        // A sequence cut off by the end consumes only what was read: a final "E2 82" gives one
        // replacement for both bytes.
        if (j >= s.size()) return j - i;
        const auto b = static_cast<std::uint8_t>(s[j]);
        const std::uint8_t l = (k == 0) ? lo : 0x80;
        const std::uint8_t h = (k == 0) ? hi : 0xBF;
        // The offending byte is not consumed, so it is decoded afresh: "E2 41" gives U+FFFD, then
        // "A".
        if (b < l || b > h) return j - i;
        cp = (cp << 6) | (b & 0x3F);
    }
    ok = true;
    return j - i;
}
}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        bool ok = false;
        const std::size_t n = decode_one(bytes, i, cp, ok);
        if (ok) {
            // A valid sequence is copied as its original bytes.
            out.append(bytes.substr(i, n));
        } else {
            out += REPLACEMENT;
        }
        i += n;
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t cp : utf8_to_utf32(text)) {
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the high surrogate 0xD800 + 0x3D =
        // 0xD83D and the low surrogate 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::u32string utf8_to_utf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        bool ok = false;
        const std::size_t n = decode_one(text, i, cp, ok);
        out += ok ? cp : char32_t(0xFFFD);
        i += n;
    }
    return out;
}

std::string utf8_of(char32_t cp) {
    std::string out;
    append_utf8(out, cp);
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate pairs only with a low surrogate right after it; the pair becomes one
        // code point and both units are consumed.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // An unpaired high or low surrogate becomes U+FFFD, so the output stays valid UTF-8.
            cp = 0xFFFD;  // lone surrogate
        }
        append_utf8(out, cp);
    }
    return out;
}

}  // namespace tovrin
