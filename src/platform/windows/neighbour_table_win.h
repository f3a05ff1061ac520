#pragma once
// The neighbour cache through GetIpNetTable2.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/neighbour_table.h"

namespace tovrin::platform {

// How one row of the table reads; the state is the system's NL_NEIGHBOR_STATE.
struct RawNeighbour {
    std::uint32_t ipv4 = 0;  // network byte order, as the system holds it
    std::vector<unsigned char> link;
    int state = 0;
};
// The rows arp would show: those with a link-layer address that is not all zeros, in a
// state other than unreachable or incomplete.
std::vector<NeighbourEntry> neighbour_entries(const std::vector<RawNeighbour>& rows);

class WindowsNeighbourTable final : public NeighbourTable {
public:
    std::optional<std::vector<NeighbourEntry>> read_neighbours() override;
};

}  // namespace tovrin::platform
