#pragma once
// The kernel's own view of the network links, for when no network manager answers: each
// link's attributes under /sys/class/net and the addresses getifaddrs() gives, no child
// process. The folder is a parameter so a made-up tree can stand in for it.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct sockaddr;

namespace tovrin::platform {

// What /sys/class/net/<name> says of one link; a file that cannot be read leaves its default.
struct LinkFacts {
    std::string name;
    std::string operstate;    // "up", "down", "unknown", "dormant", ...
    bool carrier = false;     // "1"; a link that is down refuses the read
    unsigned long flags = 0;  // IFF_* bits
    int type = -1;            // ARPHRD_*
};

// More links than this under the folder are left out.
inline constexpr std::size_t MAX_LINKS = 1024;

// The links under root, by name; entries that are not folders (bonding_masters) left out.
std::vector<LinkFacts> read_links(const std::filesystem::path& root);

// A link carries traffic when it is not loopback, has a carrier and a usable address, and is
// "up", or "unknown" with IFF_UP (tunnels and some virtual links never report more).
bool link_is_active(const LinkFacts& link, bool has_address);

// An address that reaches beyond this machine and its link: neither loopback, link-local nor
// unspecified.
bool is_usable_address(const sockaddr* address);

// The links holding at least one usable address (an alias label "eth0:1" counts for eth0);
// empty when getifaddrs() fails.
std::set<std::string> links_with_address();

// The active links under root, by name.
std::vector<std::string> active_links(const std::filesystem::path& root, const std::set<std::string>& addressed);

}  // namespace tovrin::platform
