#pragma once
// Port: timers and hand-over onto the GUI thread.
// Threads: after from any thread, cancel on the GUI thread; every callback runs on the GUI thread.
#include <cstdint>
#include <functional>

namespace tovrin {

using TimerId = std::uint64_t;

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs fn on the GUI thread after delay_ms (0: as soon as the loop is idle).
    // Safe to call from any thread; dropped silently once the loop is gone.
    virtual TimerId after(int delay_ms, std::function<void()> fn) = 0;
    // Cancels a pending callback; unknown or spent ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

}  // namespace tovrin
