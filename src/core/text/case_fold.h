#pragma once
#include <string>
#include <string_view>

namespace tovrin {

// Unicode simple case folding, plus the full folding of U+00DF (ß -> ss), for the scripts
// sensor and device names are written in: Latin (Basic, Latin-1, Extended-A), Greek and
// Cyrillic. Other code points are kept as they are. Invalid bytes count as U+FFFD.
std::string case_fold(std::string_view text);

// Lower case as str.lower() gives it for the same scripts: the folding above without the
// foldings that are not lower-casing (ß, µ, ſ and final sigma stay; İ becomes i and U+0307).
std::string to_lower_unicode(std::string_view text);

}  // namespace tovrin
