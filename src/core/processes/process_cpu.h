#pragma once
// Per-process processor load: the processor time a process used between two samples of it,
// over the wall time between them, shared among every logical processor, so 100 means the
// whole machine (as Windows' Task Manager counts it).
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/ports/process_source.h"
#include "core/processes/process_rows.h"

namespace tovrin {

// The shortest interval a load is measured over. A little under the sampler's period: its
// timer may fire up to 5 % early and a reading may start late, and a regular sample must
// never be taken for a short one.
inline constexpr double PROCESS_CPU_MIN_INTERVAL_SECONDS = PROCESS_REFRESH_MS / 1000.0 * 0.9;

class ProcessCpuTracker {
public:
    explicit ProcessCpuTracker(double min_interval_seconds = PROCESS_CPU_MIN_INTERVAL_SECONDS)
        : min_interval_(min_interval_seconds) {}

    // The load of each entry of listing, in its order, in percent (0..100).
    // None ("-") for a process seen for the first time, a PID now held by another process
    // (other start mark, or a counter that went backwards) and an unknown time.
    // A sample sooner than the shortest interval after a process's last measure (a manual
    // refresh) keeps that measure and leaves the process's reference sample where it was,
    // so the next load still covers a whole interval.
    std::vector<std::optional<double>> update(const ProcessListing& listing);

private:
    struct Seen {
        double cpu_seconds;
        double wall_seconds;  // of the reference sample
        std::uint64_t start_mark;
        std::optional<double> load;  // the last measure
    };
    std::unordered_map<long long, Seen> seen_;
    double min_interval_;
};

}  // namespace tovrin
