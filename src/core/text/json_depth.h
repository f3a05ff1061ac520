#pragma once
#include <string_view>

namespace tovrin {

// Whether the text nests arrays and objects at most limit deep, seen without building
// anything, so an outside answer cannot make the parser recurse without end; whether it is
// JSON at all is the parser's question.
bool json_nests_within(std::string_view text, int limit);

}  // namespace tovrin
