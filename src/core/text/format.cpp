/*
 * Rounds and formats numbers with exact halves going to even. round_half_even works from the floor
 * and remainder for whole numbers, and goes through the to_chars text of format_fixed for
 * decimals. format_bytes divides by 1024 up to "To"; its optional, text, C string and JSON
 * overloads all end in the double overload.
 */
#include <nlohmann/json.hpp>

#include "core/text/format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tovrin {

double round_half_even(double value) {
    if (!std::isfinite(value)) return value;
    // Independent of the floating-point rounding mode in force.
    const double down = std::floor(value);
    // value - floor(value) lies in [0, 1); only an exact 0.5 reaches the tie test: 2.5 has floor
    // 2, which is even, and gives 2; 3.5 has floor 3 and gives 4.
    const double diff = value - down;
    if (diff < 0.5) return down;
    if (diff > 0.5) return down + 1.0;
    // For a negative value fmod keeps the sign: -3.5 has floor -4, fmod gives -0, which equals
    // 0.0, so -4 is returned.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

std::string format_fixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    // to_chars rounds the exact binary value, with ties to even, like the C library's %f.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return std::string("-");
    return std::string(buffer.data(), result.ptr);
}

double round_half_even(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (decimals <= 0) return round_half_even(value);
    // Rounding through the printed digits acts on the exact binary value: 2.675 is stored slightly
    // below, so with 2 decimals it gives 2.67, not 2.68.
    const std::string text = format_fixed(value, decimals);
    double rounded = value;
    // When the text does not parse (for example "-"), rounded keeps the input value.
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

std::string format_bytes(double value) {
    if (!std::isfinite(value)) return "-";
    static constexpr std::array<const char*, 5> units = {"o", "Ko", "Mo", "Go", "To"};
    std::size_t unit = 0;
    // Dividing stops at "To", and rounding comes only after the unit is chosen: 1048575 / 1024 =
    // 1023.999 prints as "1024.0 Ko", not "1.0 Mo".
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    // Below 1024 the count is truncated, not rounded: 1023.9 gives "1023 o".
    if (unit == 0) return format_fixed(std::trunc(value), 0) + " o";
    return format_fixed(value, 1) + " " + units[unit];
}

std::string format_bytes(std::optional<double> value) { return format_bytes(value.value_or(0.0)); }

std::string format_bytes(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return format_bytes(0.0);
    // from_chars rejects a leading "+", so it is stripped here; "+-5" is refused because
    // from_chars would accept the minus that follows.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-') return "-";
    }
    // from_chars ignores the locale, so "1,5" is never read as a number.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters such as "12abc" give "-" instead of 12.
    if (ec != std::errc() || end != text.data() + text.size()) return "-";
    return format_bytes(value);
}

std::string format_bytes(const std::string& text) { return format_bytes(std::string_view(text)); }

std::string format_bytes(const char* text) { return format_bytes(std::string_view(text ? text : "")); }

std::string format_bytes(const nlohmann::json& value) {
    if (value.is_null()) return format_bytes(0.0);
    if (value.is_number()) return format_bytes(value.get<double>());
    if (value.is_string()) return format_bytes(value.get_ref<const std::string&>());
    return "-";
}

}  // namespace tovrin
