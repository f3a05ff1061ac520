#pragma once
#include <string>
#include <string_view>

namespace tovrin {

// Bytes as UTF-8 text; every maximal invalid subsequence becomes one U+FFFD,
// the same substitution Unicode recommends (and Python's "replace" does).
std::string decode_utf8_lossy(std::string_view bytes);

// UTF-8 (assumed valid) to UTF-16 code units and back; used at the Windows API boundary.
std::u16string utf8_to_utf16(std::string_view text);
// Code points of a text, invalid sequences as U+FFFD.
std::u32string utf8_to_utf32(std::string_view text);
// UTF-8 of one code point.
std::string utf8_of(char32_t cp);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace tovrin
