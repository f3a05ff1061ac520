#pragma once
#include <string>
#include <string_view>

namespace tovrin {

// Standard alphabet with "=" padding.
std::string base64_encode(std::string_view bytes);

}  // namespace tovrin
