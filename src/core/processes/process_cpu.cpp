#include "core/processes/process_cpu.h"

#include <algorithm>
#include <cmath>

namespace tovrin {

std::vector<std::optional<double>> ProcessCpuTracker::update(const ProcessListing& listing) {
    std::vector<std::optional<double>> loads(listing.entries.size());
    const int cpus = std::max(1, listing.cpu_count);
    const double now = listing.wall_seconds;
    std::unordered_map<long long, Seen> kept;
    kept.reserve(listing.entries.size());
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const auto& e = listing.entries[i];
        if (!e.cpu_seconds || !std::isfinite(*e.cpu_seconds) || !std::isfinite(now)) continue;
        const Seen fresh{*e.cpu_seconds, now, e.start_mark, std::nullopt};
        auto it = seen_.find(e.pid);
        if (it == seen_.end() || it->second.start_mark != e.start_mark) {
            kept[e.pid] = fresh;
            continue;
        }
        const Seen& before = it->second;
        const double elapsed = now - before.wall_seconds;
        const double used = *e.cpu_seconds - before.cpu_seconds;
        if (elapsed < 0 || used < 0) {
            // A clock or a counter that went backwards: another process, or nothing to trust.
            kept[e.pid] = fresh;
            continue;
        }
        if (elapsed < min_interval_) {
            loads[i] = before.load;
            kept[e.pid] = before;
            continue;
        }
        const double load = std::clamp(used / (elapsed * cpus) * 100.0, 0.0, 100.0);
        loads[i] = load;
        kept[e.pid] = {*e.cpu_seconds, now, e.start_mark, load};
    }
    // Processes absent from this listing have ended: forgotten, so a later one under the
    // same PID starts afresh.
    seen_ = std::move(kept);
    return loads;
}

}  // namespace tovrin
