#include "core/app/workers.h"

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
    if (parent_) return parent_->post(delay_ms, std::move(guarded));
    return scheduler_->after(delay_ms, std::move(guarded));
}

void Lifeline::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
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

void ThreadTaskRunner::run(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace tovrin
