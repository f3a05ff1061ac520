#pragma once
// Number formatting shared by the pages: byte counts and rounding with halves to even.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tovrin {

// Nearest integer, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double round_half_even(double value);
// Nearest multiple of 10^-decimals of the exact binary value, exact halves to even.
double round_half_even(double value, int decimals);
// value with exactly `decimals` digits after a point, rounded as round_half_even.
std::string format_fixed(double value, int decimals);

// "1023 o", "1.5 Ko", "1048575" -> "1024.0 Ko", ... up to "To".
std::string format_bytes(double value);
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string format_bytes(T value) {
    return format_bytes(static_cast<double>(value));
}
// Absent counts as 0.
std::string format_bytes(std::optional<double> value);
// Empty or blank text counts as 0; text that is not a number gives "-".
std::string format_bytes(std::string_view text);
std::string format_bytes(const std::string& text);
std::string format_bytes(const char* text);
// Null counts as 0, a number as itself, a string as text; anything else gives "-".
std::string format_bytes(const nlohmann::json& value);

}  // namespace tovrin
