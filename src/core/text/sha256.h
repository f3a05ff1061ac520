#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

// FIPS 180-4 SHA-256 of bytes.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);
// The digest as 64 upper-case hexadecimal digits, the form .NET's BitConverter gives
// once its dashes are removed.
std::string sha256_hex(std::string_view bytes);

}  // namespace tovrin
