#pragma once
// Port: the system's neighbour cache read through its own interface, without starting a
// program.
// Threads: any worker thread; calls may overlap.
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

struct NeighbourEntry {
    std::string ip;   // dotted IPv4
    std::string mac;  // lower-case hex pairs joined by hyphens, as Windows' arp prints them
};

class NeighbourTable {
public:
    virtual ~NeighbourTable() = default;
    // The IPv4 entries that have a link-layer address, in the system's order; none when the
    // table cannot be read (the caller then asks the system's program).
    virtual std::optional<std::vector<NeighbourEntry>> read_neighbours() = 0;
};

}  // namespace tovrin
