#pragma once
#include <string>
#include <string_view>

namespace tovrin {

// Unicode full case folding (CaseFolding.txt, statuses C and F; no Turkic T rules), every
// script: two texts that differ only in case fold to the same text ("ß", "ẞ" and "SS" all to
// "ss", "İ" to "i" + U+0307, final sigma to σ). The table is case_fold_table.h, made by
// scripts/gen-case-fold. Each maximal invalid UTF-8 subsequence becomes one U+FFFD, as
// decode_utf8_lossy does, so the result is always valid UTF-8.
std::string case_fold(std::string_view text);

// Lower case as str.lower() gives it for the same scripts: the folding above without the
// foldings that are not lower-casing (ß, µ, ſ and final sigma stay; İ becomes i and U+0307).
std::string to_lower_unicode(std::string_view text);

}  // namespace tovrin
