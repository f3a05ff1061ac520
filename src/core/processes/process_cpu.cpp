#include "core/processes/process_cpu.h"

#include <algorithm>
#include <cmath>

namespace tovrin {

std::vector<double> ProcessCpuTracker::update(const ProcessListing& listing) {
    std::vector<double> loads(listing.entries.size(), 0.0);
    const double elapsed = listing.wall_seconds - previous_wall_;
    const int cpus = std::max(1, listing.cpu_count);
    const bool timed = has_previous_ && std::isfinite(elapsed) && elapsed > 0;
    std::unordered_map<long long, Seen> seen;
    seen.reserve(listing.entries.size());
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const auto& e = listing.entries[i];
        if (!e.cpu_seconds || !std::isfinite(*e.cpu_seconds)) continue;
        seen[e.pid] = {*e.cpu_seconds, e.start_mark};
        if (!timed) continue;
        auto it = previous_.find(e.pid);
        if (it == previous_.end() || it->second.start_mark != e.start_mark) continue;
        const double used = *e.cpu_seconds - it->second.cpu_seconds;
        if (used <= 0) continue;
        loads[i] = std::clamp(used / (elapsed * cpus) * 100.0, 0.0, 100.0);
    }
    previous_ = std::move(seen);
    previous_wall_ = listing.wall_seconds;
    has_previous_ = true;
    return loads;
}

}  // namespace tovrin
