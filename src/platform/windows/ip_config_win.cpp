/*
 * Lists the machine's network adapters through GetAdaptersAddresses and turns each one into an
 * IpAdapter record with text addresses and a colon-joined MAC. read_adapter_addresses fills one
 * buffer, growing it as the call asks, then walks the linked adapter list inside that buffer. The
 * records copy out all text, so nothing points into the buffer afterwards. WindowsIpConfigSource
 * asks its reader first and falls back to the PowerShell source that make_ip_config_source gives
 * it.
 */
#include "platform/windows/ip_config_win.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/tools/ip_config.h"
#include "platform/platform.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

namespace {

// Room for a few dozen adapters; the call says when it needs more, and a list that keeps
// growing past this is not believed.
constexpr ULONG ADAPTERS_FIRST_BYTES = 16 * 1024;
// At most four tries and never more than 4 MiB; a list still asking for more after that counts as
// a failure.
constexpr ULONG ADAPTERS_MAX_BYTES = 4 * 1024 * 1024;
constexpr int ADAPTERS_TRIES = 4;

std::string address_text(const SOCKET_ADDRESS& address) {
    const sockaddr* raw = address.lpSockaddr;
    if (!raw) return {};
    char text[64] = {};
    // Only IPv4 and IPv6 entries with a full-length address structure are written; anything else
    // gives empty text, which the address walk skips. 64 bytes holds the longest IPv6 text.
    if (raw->sa_family == AF_INET && address.iSockaddrLength >= static_cast<INT>(sizeof(sockaddr_in))) {
        if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(raw)->sin_addr, text, sizeof text)) return text;
    } else if (raw->sa_family == AF_INET6 && address.iSockaddrLength >= static_cast<INT>(sizeof(sockaddr_in6))) {
        if (inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(raw)->sin6_addr, text, sizeof text)) return text;
    }
    return {};
}

// Example: bytes 00 1A 2B give "00:1A:2B"; a length of 0 gives empty text, and no more than
// MAX_ADAPTER_ADDRESS_LENGTH bytes are read.
std::string colon_mac(const BYTE* bytes, ULONG length) {
    std::string out;
    char pair[4];
    for (ULONG i = 0; i < length && i < MAX_ADAPTER_ADDRESS_LENGTH; ++i) {
        if (!out.empty()) out += ':';
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        out += pair;
    }
    return out;
}

// Serves the unicast, gateway and DNS lists alike, since each node has Next and Address.
template <typename Node, typename Each>
void for_each_address(const Node* node, Each each) {
    for (; node; node = node->Next) {
        if (std::string text = address_text(node->Address); !text.empty()) each(text, node->Address.lpSockaddr->sa_family);
    }
}

IpAdapter adapter_record(const IP_ADAPTER_ADDRESSES& a) {
    IpAdapter adapter;
    if (a.Description) adapter.description = to_utf8(a.Description);
    adapter.mac = colon_mac(a.PhysicalAddress, a.PhysicalAddressLength);
    adapter.dhcp = (a.Flags & IP_ADAPTER_DHCP_ENABLED) != 0;
    for_each_address(a.FirstUnicastAddress, [&](std::string& text, int family) {
        (family == AF_INET ? adapter.ipv4 : adapter.ipv6).push_back(std::move(text));
    });
    for_each_address(a.FirstGatewayAddress, [&](std::string& text, int) { adapter.gateway.push_back(std::move(text)); });
    for_each_address(a.FirstDnsServerAddress, [&](std::string& text, int) { adapter.dns.push_back(std::move(text)); });
    return adapter;
}

}  // namespace

std::optional<std::vector<IpAdapter>> read_adapter_addresses() {
    const ULONG flags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST;
    std::vector<unsigned char> buffer;
    ULONG size = ADAPTERS_FIRST_BYTES;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // Each call that fails for lack of room writes the size it needs into size, so the next try
    // allocates that much.
    for (int attempt = 0; attempt < ADAPTERS_TRIES && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        if (size > ADAPTERS_MAX_BYTES) return std::nullopt;
        buffer.assign(size, 0);
        status = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                      reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    // No adapters at all is an empty list, not a failure.
    if (status == ERROR_NO_DATA) return std::vector<IpAdapter>{};
    if (status != NO_ERROR) return std::nullopt;
    std::vector<IpAdapter> adapters;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
        if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        // What CIM calls IP-enabled: bound and up, or holding an address of its own.
        if (a->OperStatus != IfOperStatusUp && !a->FirstUnicastAddress) continue;
        adapters.push_back(adapter_record(*a));
    }
    return adapters;
}

// A reader that is unset or returns none hands the work to the fallback; without a fallback the
// failure is thrown.
std::vector<IpAdapter> WindowsIpConfigSource::collect_ip_configuration() {
    if (reader_) {
        if (auto adapters = reader_()) return std::move(*adapters);
    }
    if (!fallback_) throw IpConfigError("GetAdaptersAddresses failed");
    return fallback_->collect_ip_configuration();
}

std::unique_ptr<IpConfigSource> make_ip_config_source(std::shared_ptr<ProcessRunner> runner) {
    return std::make_unique<WindowsIpConfigSource>(std::make_unique<PowerShellIpConfigSource>(std::move(runner)));
}

}  // namespace tovrin::platform
