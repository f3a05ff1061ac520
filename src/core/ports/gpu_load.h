#pragma once
// Port: the machine-wide load of the graphics adapters. A reading may start a child process
// (nvidia-smi), so it is taken on a worker thread, never on the GUI thread.
// Threads: one worker read at a time (DashboardFeature waits for one before the next).
#include <optional>

namespace tovrin {

class GpuLoadSource {
public:
    virtual ~GpuLoadSource() = default;
    // Percent 0..100 of the busiest adapter; none when nothing on this machine reports one.
    virtual std::optional<double> gpu_load_percent() = 0;
};

}  // namespace tovrin
