// Any bytes through the UTF-8 decoder: the result is valid UTF-8 by a check of its own,
// valid input comes back unchanged, decoding is idempotent, and UTF-16 round-trips it. The case
// folding of any bytes is valid UTF-8 too, and folding it again changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/case_fold.h"
#include "core/text/utf8.h"

namespace {

// Well-formed UTF-8 as the Unicode standard's table 3-7 defines it, written independently of
// the decoder under test.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < s.size()) {
        const unsigned c = byte(i);
        std::size_t n = 0;
        unsigned lo = 0x80, hi = 0xBF;
        if (c <= 0x7F) {
            n = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c == 0xE0) {
            n = 2, lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            n = 2;
        } else if (c == 0xED) {
            n = 2, hi = 0x9F;
        } else if (c == 0xF0) {
            n = 3, lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            n = 3;
        } else if (c == 0xF4) {
            n = 3, hi = 0x8F;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;  // the sequence runs past the end
        for (std::size_t k = 1; k <= n; ++k) {
            const unsigned b = byte(i + k);
            // Only the second byte has the narrower ranges.
            if (b < (k == 1 ? lo : 0x80u) || b > (k == 1 ? hi : 0xBFu)) return false;
        }
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = tovrin::decode_utf8_lossy(bytes);
    if (!valid_utf8(text)) std::abort();
    if (valid_utf8(bytes) && text != bytes) std::abort();
    if (tovrin::decode_utf8_lossy(text) != text) std::abort();
    if (tovrin::utf16_to_utf8(tovrin::utf8_to_utf16(text)) != text) std::abort();
    const std::string folded = tovrin::case_fold(bytes);
    if (!valid_utf8(folded) || tovrin::case_fold(folded) != folded) std::abort();
    if (tovrin::case_fold(text) != folded) std::abort();
    return 0;
}
