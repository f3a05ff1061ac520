#pragma once
// Per-process processor load from two successive listings: processor time used over wall
// time, shared among every logical processor, so 100 means the whole machine.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/ports/process_source.h"

namespace tovrin {

class ProcessCpuTracker {
public:
    // The load of each entry of listing, in its order, in percent (0..100, one decimal is
    // the table's business). 0 for a process seen for the first time, a PID now held by
    // another process, a counter that went backwards, an unknown time or no time elapsed.
    std::vector<double> update(const ProcessListing& listing);

private:
    struct Seen {
        double cpu_seconds;
        std::uint64_t start_mark;
    };
    std::unordered_map<long long, Seen> previous_;
    double previous_wall_ = 0;
    bool has_previous_ = false;
};

}  // namespace tovrin
