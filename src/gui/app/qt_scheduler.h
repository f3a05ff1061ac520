#pragma once
// Scheduler on the Qt event loop. Callbacks die with this object: a result handed back
// after the window is gone is dropped.
#include <QObject>
#include <mutex>
#include <unordered_set>

#include "core/ports/scheduler.h"

namespace tovrin::gui {

class QtScheduler final : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);
    TimerId after(int delay_ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    bool take(TimerId id);

    std::mutex mutex_;
    std::unordered_set<TimerId> pending_;
    TimerId next_ = 0;
};

}  // namespace tovrin::gui
