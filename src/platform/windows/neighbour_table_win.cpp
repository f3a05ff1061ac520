/*
 * Reads the IPv4 neighbour cache through GetIpNetTable2, copies each row into a RawNeighbour, then
 * filters and formats the rows with neighbour_entries. The filtering works on plain rows, apart
 * from the system call. A cache with no rows gives an empty list. Any other failure gives no list
 * at all.
 */
#include "platform/windows/neighbour_table_win.h"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"

namespace tovrin::platform {

namespace {

constexpr int NEIGHBOUR_UNREACHABLE = 0;  // NlnsUnreachable
constexpr int NEIGHBOUR_INCOMPLETE = 1;   // NlnsIncomplete
// A cache far larger than any network's is not believed further.
constexpr ULONG MAX_NEIGHBOURS = 1 << 16;

std::string dotted(std::uint32_t network_order) {
    const auto* b = reinterpret_cast<const unsigned char*>(&network_order);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

// Two lowercase hex digits per byte, joined by hyphens: {0x00, 0x1a, 0xff} gives "00-1a-ff". An
// empty link gives "".
std::string hyphenated(const std::vector<unsigned char>& link) {
    std::string out;
    char pair[4];
    for (unsigned char byte : link) {
        if (!out.empty()) out += '-';
        std::snprintf(pair, sizeof pair, "%02x", byte);
        out += pair;
    }
    return out;
}

}  // namespace

std::vector<NeighbourEntry> neighbour_entries(const std::vector<RawNeighbour>& rows) {
    std::vector<NeighbourEntry> entries;
    for (const RawNeighbour& row : rows) {
        if (row.state == NEIGHBOUR_UNREACHABLE || row.state == NEIGHBOUR_INCOMPLETE) continue;
        bool any = false;
        // An empty link also counts as all zeros and is skipped.
        for (unsigned char byte : row.link) any = any || byte != 0;
        if (!any) continue;
        entries.push_back({dotted(row.ipv4), hyphenated(row.link)});
    }
    return entries;
}

std::optional<std::vector<NeighbourEntry>> WindowsNeighbourTable::read_neighbours() {
    PMIB_IPNET_TABLE2 table = nullptr;
    const DWORD status = GetIpNetTable2(AF_INET, &table);
    // Both codes mean the cache holds nothing, which is not a failure. The table is freed in case
    // the call still allocated one.
    if (status == ERROR_NOT_FOUND || status == ERROR_NO_DATA) {
        if (table) FreeMibTable(table);
        return std::vector<NeighbourEntry>{};
    }
    if (status != NO_ERROR || !table) return std::nullopt;
    std::vector<RawNeighbour> rows;
    const ULONG count = table->NumEntries < MAX_NEIGHBOURS ? table->NumEntries : MAX_NEIGHBOURS;
    rows.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
        const MIB_IPNET_ROW2& row = table->Table[i];
        // The table was asked for AF_INET, but each row is still checked before its Ipv4 member is
        // read.
        if (row.Address.si_family != AF_INET) continue;
        RawNeighbour raw;
        raw.ipv4 = row.Address.Ipv4.sin_addr.s_addr;
        // The copy is clamped to the array's size, so a larger reported length cannot read past
        // PhysicalAddress.
        const ULONG length = row.PhysicalAddressLength < sizeof row.PhysicalAddress ? row.PhysicalAddressLength
                                                                                     : sizeof row.PhysicalAddress;
        raw.link.assign(row.PhysicalAddress, row.PhysicalAddress + length);
        raw.state = static_cast<int>(row.State);
        rows.push_back(std::move(raw));
    }
    FreeMibTable(table);
    return neighbour_entries(rows);
}

std::unique_ptr<NeighbourTable> make_neighbour_table() { return std::make_unique<WindowsNeighbourTable>(); }

}  // namespace tovrin::platform
