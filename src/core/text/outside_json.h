#pragma once
// The one way JSON from outside the program is read: a web answer, a child's output, a file,
// a registry value. The parser recurses once per level of nesting, so the depth is checked
// on the raw text first; a text too deep is treated like one that is not JSON.
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/text/json_depth.h"

namespace tovrin {

// Far more than any answer we read nests, far less than a thread's stack allows.
inline constexpr int OUTSIDE_JSON_MAX_NESTING = 64;

// The value, or a discarded one (is_discarded()) for a text that is not JSON or nests deeper
// than max_nesting.
template <class Json = nlohmann::json>
Json parse_outside_json(std::string_view text, int max_nesting = OUTSIDE_JSON_MAX_NESTING) {
    if (!json_nests_within(text, max_nesting)) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace tovrin
