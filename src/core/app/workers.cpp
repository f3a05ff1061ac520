/*
 * Lifelines forward timers up a chain of parents to one scheduler and check, when each callback
 * runs, that no link is cut. The thread runner gives each task to an idle thread it has promised
 * it to, or starts a detached thread that waits a while for more work before ending.
 */
#include "core/app/workers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tovrin {

TimerId Lifeline::post(int delay_ms, std::function<void()> fn) {
    // Checked again when it runs: the line may be cut while the callback waits.
    auto guarded = [line = weak_from_this(), fn = std::move(fn)]() mutable {
        const auto self = line.lock();
        if (self && self->alive()) fn();
    };
    std::lock_guard lock(mutex_);
    if (cut_) return 0;
    // A child only forwards to its parent, so the parent's own cut check and guard apply as well.
    if (parent_) return parent_->post(delay_ms, std::move(guarded));
    return scheduler_->after(delay_ms, std::move(guarded));
}

void Lifeline::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    // Zero is what post returns once cut, so it names no timer.
    if (cut_ || id == 0) return;
    if (parent_) {
        parent_->cancel(id);
    } else {
        scheduler_->cancel(id);
    }
}

bool Lifeline::alive() const {
    std::lock_guard lock(mutex_);
    if (cut_) return false;
    return parent_ ? parent_->alive() : true;
}

void Lifeline::cut() {
    std::lock_guard lock(mutex_);
    cut_ = true;
}

struct ThreadTaskRunner::Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    int idle = 0;  // waiting threads not yet promised a task
    std::chrono::milliseconds idle_time;

    static void serve(const std::shared_ptr<Pool>& pool) {
        std::unique_lock lock(pool->mutex);
        for (;;) {
            while (!pool->tasks.empty()) {
                auto task = std::move(pool->tasks.front());
                pool->tasks.pop_front();
                lock.unlock();
                task();
                // Drops the task's captures outside the lock.
                task = nullptr;  // what it holds goes before the thread waits
                lock.lock();
            }
            ++pool->idle;
            // Each wait raises idle; a thread woken with work was already counted out by run,
            // while one that times out takes itself off and ends.
            if (!pool->wake.wait_for(lock, pool->idle_time, [&] { return !pool->tasks.empty(); })) {
                --pool->idle;
                return;
            }
        }
    }
};

ThreadTaskRunner::ThreadTaskRunner(int idle_ms) : pool_(std::make_shared<Pool>()) {
    pool_->idle_time = std::chrono::milliseconds(idle_ms);
}

void ThreadTaskRunner::run(std::function<void()> work) {
    {
        std::lock_guard lock(pool_->mutex);
        pool_->tasks.push_back(std::move(work));
        if (pool_->idle > 0) {
            --pool_->idle;  // that thread takes this task
            pool_->wake.notify_one();
            return;
        }
    }
    // With no idle thread, a new detached thread shares the pool and serves this task and any
    // later ones.
    std::thread([pool = pool_] { Pool::serve(pool); }).detach();
}

int ThreadTaskRunner::idle_threads() const {
    std::lock_guard lock(pool_->mutex);
    return pool_->idle;
}

}  // namespace tovrin
