#pragma once
// Task runner for tests: work waits until the test runs it, on the test's own thread.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "core/ports/task_runner.h"

namespace tovrin::testing {

class ManualTaskRunner : public TaskRunner {
public:
    void run(std::function<void()> work) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }

    // Runs the oldest waiting task; false when none waits.
    bool run_next() {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return false;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        return true;
    }
    // Runs every waiting task, also those started meanwhile; returns how many ran.
    int run_all() {
        int n = 0;
        while (run_next()) ++n;
        return n;
    }
    std::size_t waiting() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace tovrin::testing
