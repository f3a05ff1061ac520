#pragma once
// Scheduler for tests: time moves only through advance(). Workers may schedule from any
// thread; wait_for_scheduled() lets a test wait until they have.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "core/ports/scheduler.h"

namespace tovrin::testing {

class ManualScheduler : public Scheduler {
public:
    struct Scheduled {
        TimerId id;
        int delay_ms;
    };

    TimerId after(int delay_ms, std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        const TimerId id = ++next_;
        pending_.push_back({id, now_ms_ + std::max(0, delay_ms), std::move(fn)});
        scheduled_.push_back({id, delay_ms});
        changed_.notify_all();
        return id;
    }

    void cancel(TimerId id) override {
        std::lock_guard lock(mutex_);
        cancelled_.push_back(id);
        std::erase_if(pending_, [id](const Entry& e) { return e.id == id; });
    }

    // Moves the clock ms forward, running every callback that falls due on the way in order
    // of due time, then of scheduling; callbacks scheduled meanwhile run too when due.
    void advance(int ms) {
        long long target;
        {
            std::lock_guard lock(mutex_);
            target = now_ms_ + ms;
        }
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex_);
                auto next = std::min_element(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
                    return a.due_ms != b.due_ms ? a.due_ms < b.due_ms : a.id < b.id;
                });
                if (next == pending_.end() || next->due_ms > target) {
                    now_ms_ = target;
                    return;
                }
                now_ms_ = next->due_ms;
                fn = std::move(next->fn);
                pending_.erase(next);
            }
            fn();
        }
    }

    // Waits (for real) until after() has been called count times in all, so a test can wait
    // for a worker's hand-over; false after the time limit.
    bool wait_for_scheduled(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return scheduled_.size() >= count; });
    }

    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }
    long long now_ms() const {
        std::lock_guard lock(mutex_);
        return now_ms_;
    }
    std::vector<Scheduled> scheduled() const {
        std::lock_guard lock(mutex_);
        return scheduled_;
    }
    std::vector<TimerId> cancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    struct Entry {
        TimerId id;
        long long due_ms;
        std::function<void()> fn;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> pending_;
    std::vector<Scheduled> scheduled_;
    std::vector<TimerId> cancelled_;
    long long now_ms_ = 0;
    TimerId next_ = 0;
};

}  // namespace tovrin::testing
