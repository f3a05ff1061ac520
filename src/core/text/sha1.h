#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

// FIPS 180-4 SHA-1 of bytes. Only for names that must match what other tools derive; never
// for integrity (sha256 is the one for that).
std::array<std::uint8_t, 20> sha1(std::string_view bytes);
// The digest as 40 lower-case hexadecimal digits.
std::string sha1_hex(std::string_view bytes);

}  // namespace tovrin
