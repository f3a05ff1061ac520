#include "gui/app/qt_scheduler.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace tovrin::gui {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

TimerId QtScheduler::after(int delay_ms, std::function<void()> fn) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = ++next_;
        pending_.insert(id);
    }
    auto start = [this, id, delay_ms, fn = std::move(fn)]() mutable {
        QTimer::singleShot(std::max(0, delay_ms), this, [this, id, fn = std::move(fn)] {
            if (take(id)) fn();
        });
    };
    if (QThread::currentThread() == thread()) {
        // The GUI thread itself: no hop through the event queue, one wake-up less per timer.
        start();
    } else {
        // Queued onto this object's thread, so workers may call it; the timer then belongs
        // to the GUI thread.
        QMetaObject::invokeMethod(this, std::move(start), Qt::QueuedConnection);
    }
    return id;
}

void QtScheduler::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    pending_.erase(id);
}

bool QtScheduler::take(TimerId id) {
    std::lock_guard lock(mutex_);
    return pending_.erase(id) > 0;
}

}  // namespace tovrin::gui
