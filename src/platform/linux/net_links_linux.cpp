/*
 * Gathers the kernel's facts about network links from a folder of per-link attribute files and
 * from getifaddrs(), and judges which links carry traffic. read_links walks the folder and fills
 * one LinkFacts per subfolder through read_attribute and parse_number. links_with_address builds
 * the set of link names holding a usable address, and active_links joins the two through
 * link_is_active. Nothing is kept between calls: every call reads the folder and the address list
 * afresh.
 */
#include "platform/linux/net_links_linux.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

namespace tovrin::platform {

namespace {

// Every attribute read here is one short line.
constexpr std::size_t MAX_ATTRIBUTE_BYTES = 64;

// Non-blocking and regular files only, so nothing planted in a made-up tree can hold a read.
std::optional<std::string> read_attribute(const std::filesystem::path& file) {
    // O_NOFOLLOW makes a symlink as the last component fail the open, and O_NONBLOCK keeps a FIFO
    // from blocking the open itself; fstat below then rejects anything that is not a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char buffer[MAX_ATTRIBUTE_BYTES];
        ssize_t got;
        do got = ::read(fd, buffer, sizeof buffer);
        while (got < 0 && errno == EINTR);
        // A single read of at most MAX_ATTRIBUTE_BYTES; an empty file gives an empty string rather
        // than nullopt, and only the text before the first newline is kept.
        if (got >= 0) {
            std::string_view line(buffer, static_cast<std::size_t>(got));
            line = line.substr(0, line.find('\n'));
            text = std::string(line);
        }
    }
    ::close(fd);
    return text;
}

template <typename Number>
Number parse_number(const std::optional<std::string>& text, int base, Number fallback) {
    if (!text) return fallback;
    std::string_view digits = *text;
    // Base 16 accepts an optional 0x or 0X prefix, so "0x1003" becomes 4099; other bases take the
    // digits as they are.
    if (base == 16 && (digits.starts_with("0x") || digits.starts_with("0X"))) digits.remove_prefix(2);
    Number value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Empty text, trailing characters or a value out of range for Number all give the fallback
    // instead of a partial value.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return fallback;
    return value;
}

}  // namespace

std::vector<LinkFacts> read_links(const std::filesystem::path& root) {
    std::vector<LinkFacts> links;
    std::error_code error;
    std::filesystem::directory_iterator it(root, error), end;
    // Any iteration error ends the walk quietly with the links found so far, and no more than
    // MAX_LINKS entries are taken.
    for (; !error && it != end && links.size() < MAX_LINKS; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Longer than the kernel allows: not a link's folder.
        if (name.empty() || name.size() >= IFNAMSIZ) continue;
        std::error_code kind_error;
        // is_directory follows symlinks, so an entry that is a symlink to a device folder counts;
        // a failed check is treated as not a folder.
        if (!it->is_directory(kind_error)) continue;
        LinkFacts link;
        link.name = name;
        link.operstate = read_attribute(it->path() / "operstate").value_or("");
        // Only the exact text "1" counts as a carrier; "0" or an unreadable file leaves it false.
        link.carrier = read_attribute(it->path() / "carrier") == "1";
        // flags is read as hex and type as decimal; an unreadable or bad value leaves 0 and -1,
        // which are neither loopback nor IFF_UP.
        link.flags = parse_number<unsigned long>(read_attribute(it->path() / "flags"), 16, 0);
        link.type = parse_number<int>(read_attribute(it->path() / "type"), 10, -1);
        links.push_back(std::move(link));
    }
    // Directory order is not defined, so the result is sorted by name to give callers a stable
    // order.
    std::sort(links.begin(), links.end(), [](const LinkFacts& a, const LinkFacts& b) { return a.name < b.name; });
    return links;
}

bool link_is_active(const LinkFacts& link, bool has_address) {
    // Loopback is recognised by either the type or the IFF_LOOPBACK flag, so one of the two being
    // unreadable is not enough to let a loopback link through.
    if (link.type == ARPHRD_LOOPBACK || (link.flags & IFF_LOOPBACK) != 0) return false;
    if (!link.carrier || !has_address) return false;
    if (link.operstate == "up") return true;
    // Example: a tunnel with operstate "unknown", carrier "1", IFF_UP set and an address is
    // active; the same link with operstate "down" or "dormant" is not.
    return link.operstate == "unknown" && (link.flags & IFF_UP) != 0;
}

bool is_usable_address(const sockaddr* address) {
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET) {
        sockaddr_in v4{};
        // Copied into a sockaddr_in rather than read through a cast, since only a sockaddr pointer
        // is given.
        std::memcpy(&v4, address, sizeof v4);
        const std::uint32_t ip = ntohl(v4.sin_addr.s_addr);
        const bool loopback = (ip >> 24) == 127, link_local = (ip >> 16) == 0xa9fe;
        return ip != 0 && !loopback && !link_local;
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        const in6_addr& ip = v6.sin6_addr;
        return !IN6_IS_ADDR_UNSPECIFIED(&ip) && !IN6_IS_ADDR_LOOPBACK(&ip) && !IN6_IS_ADDR_LINKLOCAL(&ip);
    }
    return false;
}

std::set<std::string> links_with_address() {
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    // When getifaddrs fails the set is empty, so every link then looks unaddressed and
    // active_links reports none.
    if (::getifaddrs(&list) != 0) return names;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr || !is_usable_address(entry->ifa_addr)) continue;
        const std::string_view label = entry->ifa_name;
        // For a plain name find gives npos and substr keeps the whole name.
        names.emplace(label.substr(0, label.find(':')));
    }
    ::freeifaddrs(list);
    return names;
}

// The caller supplies the addressed set, so a test can pass its own in place of the machine's
// getifaddrs() result.
std::vector<std::string> active_links(const std::filesystem::path& root, const std::set<std::string>& addressed) {
    std::vector<std::string> names;
    for (const LinkFacts& link : read_links(root))
        if (link_is_active(link, addressed.contains(link.name))) names.push_back(link.name);
    return names;
}

}  // namespace tovrin::platform
