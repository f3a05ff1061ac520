/*
 * Fixed name and version texts of the program, usable at compile time.
 */
#pragma once
#include <string_view>

namespace tovrin {

inline constexpr std::string_view APP_NAME = "Tovrin";
inline constexpr std::string_view APP_VERSION = "1.07";

}  // namespace tovrin
