/*
 * Parses IPv4 and IPv6 text into the 16-byte IpAddress, decides whether an address is globally
 * reachable by checking it against a first-match table of special-purpose blocks, writes the
 * canonical text, and percent-encodes text for a URL path. valid_public_ip chains these: trim,
 * parse, is_global, canonical text. Each table prefix is itself parsed with parse_ip_address
 * whenever an address is checked. IPv6 parsing splits on "::" and hands each side to parse_groups,
 * then right-aligns the groups after the gap.
 */
#include "core/monitoring/public_ip.h"

#include <cstdio>
#include <vector>

#include "core/text/strings.h"

namespace tovrin {
namespace {

// Blocks of the IANA special-purpose registries, first match wins: the few global exceptions
// come before the blocks that hold them. Multicast is not listed and so passes.
struct SpecialBlock {
    // Parsed with parse_ip_address on every check.
    const char* prefix;
    // Prefix length in bits; 32 or 128 names a single address.
    int bits;
    // The answer is_global returns when this block is the first to match.
    bool global;
};

// An IPv4 entry only ever matches IPv4 addresses and an IPv6 entry IPv6 ones, because in_block
// compares the family first.
constexpr SpecialBlock SPECIAL_BLOCKS[] = {
    // IPv4
    {"0.0.0.0", 8, false},        // this network
    {"10.0.0.0", 8, false},       // private use
    {"100.64.0.0", 10, false},    // shared address space
    {"127.0.0.0", 8, false},      // loopback
    {"169.254.0.0", 16, false},   // link local
    {"172.16.0.0", 12, false},    // private use
    {"192.0.0.9", 32, true},      // port control protocol anycast
    {"192.0.0.10", 32, true},     // traversal using relays around NAT anycast
    {"192.0.0.0", 24, false},     // IETF protocol assignments
    {"192.0.2.0", 24, false},     // documentation
    {"192.168.0.0", 16, false},   // private use
    {"198.18.0.0", 15, false},    // benchmarking
    {"198.51.100.0", 24, false},  // documentation
    {"203.0.113.0", 24, false},   // documentation
    {"240.0.0.0", 4, false},      // reserved, with the limited broadcast address
    // IPv6
    {"::", 128, false},           // unspecified
    {"::1", 128, false},          // loopback
    {"::ffff:0:0", 96, false},    // IPv4-mapped
    {"64:ff9b:1::", 48, false},   // local-use translation
    {"100::", 64, false},         // discard only
    {"100:0:0:1::", 64, false},   // dummy prefix
    {"2001:1::1", 128, true},     // port control protocol anycast
    {"2001:1::2", 128, true},     // traversal using relays around NAT anycast
    {"2001:1::3", 128, true},     // DNS-SD service registration protocol anycast
    {"2001:3::", 32, true},       // AMT
    {"2001:4:112::", 48, true},   // AS112-v6
    {"2001:20::", 28, true},      // ORCHIDv2
    {"2001:30::", 28, true},      // drone remote ID
    {"2001::", 23, false},        // IETF protocol assignments (Teredo, benchmarking, ORCHID)
    {"2001:db8::", 32, false},    // documentation
    {"3fff::", 20, false},        // documentation
    {"5f00::", 16, false},        // segment routing SIDs
    {"fc00::", 7, false},         // unique local
    {"fe80::", 10, false},        // link local
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::array<std::uint8_t, 4>> parse_v4(std::string_view text) {
    std::array<std::uint8_t, 4> out{};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        const std::size_t start = pos;
        int value = 0;
        while (pos < text.size() && is_digit(text[pos]) && pos - start < 3) value = value * 10 + (text[pos++] - '0');
        const std::size_t len = pos - start;
        if (len == 0 || value > 255 || (len > 1 && text[start] == '0')) return std::nullopt;
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size()) return std::nullopt;
    return out;
}

// Groups of one side of "::": hex groups, the last may be a dotted IPv4 tail (two groups).
bool parse_groups(std::string_view text, bool tail_allowed, std::vector<std::uint16_t>& groups) {
    // An empty side of "::" gives no groups, as both sides of "::" alone do.
    if (text.empty()) return true;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = text.find(':', pos);
        const std::string_view part = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos && tail_allowed && part.find('.') != std::string_view::npos) {
            const auto v4 = parse_v4(part);
            if (!v4) return false;
            groups.push_back(static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]));
            groups.push_back(static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]));
            return true;
        }
        // An empty part (a single leading or trailing colon, or ":::") or one of more than four
        // hex digits is refused.
        if (part.empty() || part.size() > 4) return false;
        unsigned value = 0;
        for (char c : part) {
            const int h = hex_value(c);
            if (h < 0) return false;
            value = value * 16 + static_cast<unsigned>(h);
        }
        groups.push_back(static_cast<std::uint16_t>(value));
        if (end == std::string_view::npos) return true;
        pos = end + 1;
    }
}

std::optional<std::array<std::uint8_t, 16>> parse_v6(std::string_view text) {
    std::vector<std::uint16_t> head, tail;
    const std::size_t gap = text.find("::");
    bool ok;
    if (gap == std::string_view::npos) {
        // Without "::" there must be exactly eight groups.
        ok = parse_groups(text, true, head) && head.size() == 8;
    } else {
        const std::string_view right = text.substr(gap + 2);
        // A second "::" makes the text ambiguous and is refused.
        if (right.find("::") != std::string_view::npos) return std::nullopt;
        // The left side may not end in a dotted tail; at most seven groups in all, since "::"
        // stands for at least one zero group.
        ok = parse_groups(text.substr(0, gap), false, head) && parse_groups(right, true, tail) &&
             head.size() + tail.size() <= 7;
    }
    if (!ok) return std::nullopt;
    std::array<std::uint16_t, 8> g{};
    for (std::size_t i = 0; i < head.size(); ++i) g[i] = head[i];
    // Tail groups are right-aligned: "1::2" gives g[0] = 1, g[7] = 2 and zeros between.
    for (std::size_t i = 0; i < tail.size(); ++i) g[8 - tail.size() + i] = tail[i];
    std::array<std::uint8_t, 16> out{};
    for (std::size_t i = 0; i < 8; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(g[i] >> 8);
        out[2 * i + 1] = static_cast<std::uint8_t>(g[i] & 0xff);
    }
    return out;
}

// Compares the first bits of both addresses, most significant bit of each byte first; bits of 0
// matches every address of the same family.
bool in_block(const IpAddress& a, const IpAddress& block, int bits) {
    if (a.v6 != block.v6) return false;
    for (int i = 0; i < bits; ++i) {
        const int bit = 7 - i % 8;
        const auto byte = static_cast<std::size_t>(i / 8);
        if (((a.bytes[byte] >> bit) & 1) != ((block.bytes[byte] >> bit) & 1)) return false;
    }
    return true;
}

// Table order decides; an address no block holds is global, and a prefix that fails to parse is
// skipped.
bool is_global(const IpAddress& address) {
    for (const SpecialBlock& b : SPECIAL_BLOCKS) {
        const auto block = parse_ip_address(b.prefix);
        if (block && in_block(address, *block, b.bits)) return b.global;
    }
    return true;
}

}  // namespace

std::optional<IpAddress> parse_ip_address(std::string_view text) {
    IpAddress a;
    // The family is chosen by the presence of a colon alone.
    if (text.find(':') == std::string_view::npos) {
        const auto v4 = parse_v4(text);
        if (!v4) return std::nullopt;
        for (std::size_t i = 0; i < 4; ++i) a.bytes[i] = (*v4)[i];
        return a;
    }
    const auto v6 = parse_v6(text);
    if (!v6) return std::nullopt;
    a.v6 = true;
    a.bytes = *v6;
    return a;
}

std::string canonical_ip_text(const IpAddress& a) {
    char buf[8];
    std::string out;
    if (!a.v6) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (i) out += '.';
            out += std::to_string(a.bytes[i]);
        }
        return out;
    }
    std::array<unsigned, 8> g{};
    for (std::size_t i = 0; i < 8; ++i) g[i] = static_cast<unsigned>(a.bytes[2 * i] << 8 | a.bytes[2 * i + 1]);
    // The longest run of two or more zero groups (the first of equal runs) becomes "::".
    int best = -1, best_len = 0;
    for (int i = 0; i < 8;) {
        if (g[static_cast<std::size_t>(i)] != 0) { ++i; continue; }
        int j = i;
        while (j < 8 && g[static_cast<std::size_t>(j)] == 0) ++j;
        // Strictly longer runs replace the best, so the first of equal runs wins and a lone zero
        // group stays "0". Example: 1:0:0:2:0:0:0:3 gives "1:0:0:2::3".
        if (j - i > best_len && j - i >= 2) { best = i; best_len = j - i; }
        i = j;
    }
    for (int i = 0; i < 8; ++i) {
        if (i == best) {
            out += "::";
            i += best_len - 1;
            continue;
        }
        // No separator right after "::", so a run at the start or middle never gains a third
        // colon.
        if (!out.empty() && out.back() != ':') out += ':';
        // Lower-case hex without leading zeros, e.g. 0x0db8 becomes "db8".
        std::snprintf(buf, sizeof buf, "%x", g[static_cast<std::size_t>(i)]);
        out += buf;
    }
    return out;
}

std::optional<std::string> valid_public_ip(std::string_view answer) {
    // Returning the canonical text makes spellings agree: "1:0:0:0:0:0:0:1" comes back as "1::1".
    const auto address = parse_ip_address(trim(answer));
    if (!address || !is_global(*address)) return std::nullopt;
    return canonical_ip_text(*address);
}

std::string percent_encode(std::string_view text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so each byte of a multibyte character gets its own %XX; "1::1" becomes
    // "1%3A%3A1".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(static_cast<char>(c)) || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

}  // namespace tovrin
