#pragma once
// Port: runs slow work off the GUI thread.
// Threads: submit from any thread; the work runs on a worker thread, never the caller's.
#include <functional>

namespace tovrin {

class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    // Starts work on a worker thread and returns at once. work must touch no widget and no
    // state of the GUI thread; it hands results back through a Lifeline.
    virtual void run(std::function<void()> work) = 0;
};

}  // namespace tovrin
