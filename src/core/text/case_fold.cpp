#include "core/text/case_fold.h"

#include <algorithm>
#include <iterator>

#include "core/text/case_fold_table.h"
#include "core/text/utf8.h"

namespace tovrin {

namespace {

// The lookup below is a binary search: a table regenerated out of order must not build.
static_assert(std::adjacent_find(std::begin(case_fold_data::TABLE), std::end(case_fold_data::TABLE),
                                 [](const case_fold_data::Entry& a, const case_fold_data::Entry& b) {
                                     return a.from >= b.from;
                                 }) == std::end(case_fold_data::TABLE),
              "case folding table not strictly sorted");

// Simple folding of Latin up to Extended-A, Greek and Cyrillic, on which to_lower_unicode builds
// its lower case. Not the table: folding is not lower-casing (Cherokee folds to its capitals).
char32_t fold_one(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c == 0xB5) return 0x3BC;  // micro sign folds to Greek mu
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 32;
    // Latin Extended-A: pairs, upper case on the even code point, except the runs below.
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return c;  // İ has no simple folding
        if (c == 0x178) return 0xFF;
        if (c == 0x17F) return U's';
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x138 || c == 0x149) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    // Greek.
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 32;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    // Cyrillic.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489)) {
        if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x4C0) return 0x4CF;
        return (c % 2 == 0) ? c + 1 : c;
    }
    return c;
}

}  // namespace

std::string case_fold(std::string_view text) {
    using case_fold_data::Entry;
    using case_fold_data::TABLE;
    std::string out;
    out.reserve(text.size());
    for (char32_t c : utf8_to_utf32(text)) {
        if (c < 0x80) {
            out += static_cast<char>(c >= U'A' && c <= U'Z' ? c + 32 : c);
            continue;
        }
        const auto* it = std::lower_bound(std::begin(TABLE), std::end(TABLE), c,
                                          [](const Entry& e, char32_t cp) { return e.from < cp; });
        if (it == std::end(TABLE) || it->from != c) {
            out += utf8_of(c);
            continue;
        }
        for (char32_t to : it->to) {
            if (to == 0) break;
            out += utf8_of(to);
        }
    }
    return out;
}

std::string to_lower_unicode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : utf8_to_utf32(text)) {
        if (c == 0x130) {
            out += "i\xCC\x87";
        } else if (c == 0xB5 || c == 0xDF || c == 0x17F || c == 0x3C2) {
            out += utf8_of(c);
        } else {
            out += utf8_of(fold_one(c));
        }
    }
    return out;
}

}  // namespace tovrin
