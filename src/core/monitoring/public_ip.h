#pragma once
// Public addresses: parsing, the special-purpose blocks that are not globally reachable, the
// canonical text, and the address as it travels in a location service's path.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// Either family as 16 bytes; an IPv4 address uses the first 4.
struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};
};

// Dotted decimal (no leading zero in an octet) or IPv6 text (with "::" and a dotted tail);
// nothing around it, no zone.
std::optional<IpAddress> parse_ip_address(std::string_view text);

// Dotted decimal for IPv4, compressed lower case for IPv6.
std::string canonical_ip_text(const IpAddress& address);

// The answer, trimmed, when it is a globally reachable address: its canonical text.
std::optional<std::string> valid_public_ip(std::string_view answer);

// Letters, digits and "-._~" stay; every other byte becomes %XX.
std::string percent_encode(std::string_view text);

}  // namespace tovrin
