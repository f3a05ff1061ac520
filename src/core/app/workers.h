#pragma once
// The one hand-off between background work and the GUI thread.
//
// A Lifeline stands for an owner (the main window) that may be gone by the time a worker
// finishes: workers and timers hold the lifeline, never the owner, and a callback whose
// owner is gone is dropped without touching the scheduler or the owner.
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "core/app/log.h"
#include "core/ports/scheduler.h"
#include "core/ports/task_runner.h"

namespace tovrin {

class Lifeline : public std::enable_shared_from_this<Lifeline> {
public:
    explicit Lifeline(Scheduler& scheduler) : scheduler_(&scheduler) {}
    // A line that is cut with its parent, or on its own before it.
    explicit Lifeline(std::shared_ptr<Lifeline> parent) : parent_(std::move(parent)) {}

    // Any thread. Runs fn on the GUI thread after delay_ms unless the line is cut first.
    // Returns 0 once cut (fn is dropped). The lifeline must be held by a shared_ptr.
    TimerId post(int delay_ms, std::function<void()> fn);
    // GUI thread.
    void cancel(TimerId id);
    bool alive() const;
    // GUI thread, from the owner's destructor. Afterwards nothing posted runs and the
    // scheduler, which may die with the owner, is never called again.
    void cut();

private:
    mutable std::mutex mutex_;
    bool cut_ = false;
    Scheduler* scheduler_ = nullptr;
    std::shared_ptr<Lifeline> parent_;
};

// A request made while one is running is dropped, not queued (the *_loading flags).
class BusyFlag {
public:
    bool busy() const { return busy_; }
    // True, and set, when the flag was free.
    bool try_start() {
        if (busy_) return false;
        busy_ = true;
        return true;
    }
    void finish() { busy_ = false; }

private:
    bool busy_ = false;
};

// A task never waits for another: it gets an idle thread, or a new one. The samplers start a
// task every second, so a thread is kept for a while after its task instead of being made anew;
// one idle for idle_ms ends.
class ThreadTaskRunner final : public TaskRunner {
public:
    explicit ThreadTaskRunner(int idle_ms = 30000);
    void run(std::function<void()> work) override;
    // Threads now waiting for work (for tests).
    int idle_threads() const;

private:
    struct Pool;
    std::shared_ptr<Pool> pool_;  // shared with the threads, which may outlive the runner
};

// What every feature uses for timers and background work; owned by the main window.
class Workers {
public:
    Workers(Scheduler& scheduler, TaskRunner& tasks)
        : tasks_(tasks), lifeline_(std::make_shared<Lifeline>(scheduler)) {}
    ~Workers() { lifeline_->cut(); }
    // Workers of a part that may die before the owner: its results are dropped once either
    // the part's scope or the owner is gone.
    Workers scope() { return Workers(tasks_, std::make_shared<Lifeline>(lifeline_)); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // safe_after: fn on the GUI thread after delay_ms; callable from any thread; dropped
    // once the owner is gone.
    TimerId after(int delay_ms, std::function<void()> fn) { return lifeline_->post(delay_ms, std::move(fn)); }
    void cancel(TimerId id) { lifeline_->cancel(id); }

    // Runs work on the task runner and hands its result to on_gui on the GUI thread. A
    // throwing work delivers nothing; its failure goes to the log.
    template <typename Work, typename OnGui>
    void run_then(Work work, OnGui on_gui) {
        start(nullptr, std::move(work), std::move(on_gui));
    }

    // The same, dropped while busy is set; busy is cleared just before on_gui runs (also
    // when work throws). Returns false when the request was dropped.
    template <typename Work, typename OnGui>
    bool run_then(BusyFlag& busy, Work work, OnGui on_gui) {
        if (!busy.try_start()) return false;
        start(&busy, std::move(work), std::move(on_gui));
        return true;
    }

    const std::shared_ptr<Lifeline>& lifeline() const { return lifeline_; }

private:
    template <typename Work, typename OnGui>
    void start(BusyFlag* busy, Work work, OnGui on_gui) {
        tasks_.run([line = lifeline_, busy, work = std::move(work), on_gui = std::move(on_gui)]() mutable {
            using Result = std::invoke_result_t<Work&>;
            std::function<void()> deliver;
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    deliver = [on_gui = std::move(on_gui)]() mutable { on_gui(); };
                } else {
                    auto result = std::make_shared<Result>(work());
                    deliver = [on_gui = std::move(on_gui), result]() mutable { on_gui(*result); };
                }
            } catch (...) {
                log_exception(LogLevel::error, "workers", "background job failed");
            }
            if (!deliver && !busy) return;  // nothing to hand over
            line->post(0, [busy, deliver = std::move(deliver)] {
                if (busy) busy->finish();
                if (deliver) deliver();
            });
        });
    }

    Workers(TaskRunner& tasks, std::shared_ptr<Lifeline> lifeline) : tasks_(tasks), lifeline_(std::move(lifeline)) {}

    TaskRunner& tasks_;
    std::shared_ptr<Lifeline> lifeline_;
};

}  // namespace tovrin
